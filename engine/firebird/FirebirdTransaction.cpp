/*
 * Starts, commits and rolls back one transaction on the shared attachment's handle, and hands each
 * status to the attachment. The destructor rolls back only while m_handle is still set, and it
 * passes a failure to noteFailure instead of check.
 */
#include "FirebirdTransaction.h"

namespace tfx::firebird {

namespace {

// Read committed, seeing the last committed version of a row; a row locked by another
// transaction fails at once rather than freezing the screen.
constexpr char kReadOnly[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                              isc_tpb_rec_version, isc_tpb_nowait};
// The two parameter blocks differ only in read against write access.
constexpr char kReadWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_nowait};

} // namespace

FirebirdTransaction::FirebirdTransaction(std::shared_ptr<FirebirdAttachment> attachment, Mode mode)
    : m_attachment(std::move(attachment))
{
    const bool readOnly = mode == Mode::ReadOnly;
    FirebirdStatus status;
    // The 1 is the number of databases the transaction spans, here the single attachment.
    isc_start_transaction(status.vector(), &m_handle, 1, m_attachment->handle(),
                          readOnly ? sizeof kReadOnly : sizeof kReadWrite,
                          readOnly ? kReadOnly : kReadWrite);
    m_attachment->check(status);
}

FirebirdTransaction::~FirebirdTransaction()
{
    // The client library clears the handle after a successful commit or rollback, so a finished
    // transaction is skipped here.
    if (m_handle) {
        FirebirdStatus status;
        isc_rollback_transaction(status.vector(), &m_handle);
        if (status.failed())
            m_attachment->noteFailure(status);
    }
}

void FirebirdTransaction::commit()
{
    FirebirdStatus status;
    isc_commit_transaction(status.vector(), &m_handle);
    m_attachment->check(status);
}

void FirebirdTransaction::rollback()
{
    FirebirdStatus status;
    isc_rollback_transaction(status.vector(), &m_handle);
    m_attachment->check(status);
}

} // namespace tfx::firebird
