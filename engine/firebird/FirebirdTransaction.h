/*
 * Owns one transaction handle on a shared attachment, which stays alive as long as the transaction
 * does. Copying is deleted so that only one object commits, rolls back or drops a handle, and
 * active() is true while the handle is nonzero.
 */
#pragma once

#include "FirebirdAttachment.h"

#include <memory>

namespace tfx::firebird {

// One read-committed transaction; rolled back when dropped while still running.
class FirebirdTransaction
{
public:
    enum class Mode
    {
        ReadOnly,
        ReadWrite
    };

    FirebirdTransaction(std::shared_ptr<FirebirdAttachment> attachment, Mode mode);
    ~FirebirdTransaction();
    FirebirdTransaction(const FirebirdTransaction&) = delete;
    FirebirdTransaction& operator=(const FirebirdTransaction&) = delete;

    isc_tr_handle* handle() { return &m_handle; }
    FirebirdAttachment& attachment() { return *m_attachment; }
    bool active() const { return m_handle != 0; }

    void commit();
    void rollback();

private:
    std::shared_ptr<FirebirdAttachment> m_attachment;
    isc_tr_handle m_handle = 0;
};

} // namespace tfx::firebird
