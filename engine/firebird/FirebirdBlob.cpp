/*
 * Reads and writes blob contents in one piece through the isc blob calls of a given transaction,
 * using that transaction's attachment for handles and error checks. Reading pulls segments into
 * one byte array until the end of the blob. Writing cuts the bytes into segments and returns the
 * new blob's id, which can then be stored in a row. On a failed call, each function first disposes
 * of the open blob using a throwaway status, then lets the attachment raise the original error.
 */
#include "FirebirdBlob.h"

namespace tfx::firebird {

namespace {

// Segment size in bytes for both directions; it must fit the unsigned short lengths the segment
// calls take. A 70000-byte write goes out as 32768, 32768 and 4464.
constexpr unsigned short kSegment = 32768;

// Uses its own status vector, so a close failing here cannot overwrite the error the caller is
// about to raise.
void closeQuietly(isc_blob_handle& blob)
{
    FirebirdStatus ignored;
    isc_close_blob(ignored.vector(), &blob);
}

} // namespace

QByteArray readBlob(FirebirdTransaction& transaction, ISC_QUAD id)
{
    FirebirdAttachment& db = transaction.attachment();
    FirebirdStatus status;
    isc_blob_handle blob = 0;
    isc_open_blob2(status.vector(), db.handle(), transaction.handle(), &blob, &id, 0, nullptr);
    db.check(status);
    QByteArray contents;
    char segment[kSegment];
    // Reads until isc_segstr_eof; an empty blob yields an empty array on the first call.
    for (;;) {
        unsigned short length = 0;
        const ISC_STATUS result =
            isc_get_segment(status.vector(), &blob, &length, sizeof segment, segment);
        if (result == isc_segstr_eof)
            break;
        // isc_segment means the segment was longer than the buffer and its first part is in
        // `segment`; the rest comes with the next call, so both it and 0 append and carry on. Any
        // other result closes the blob and raises.
        if (result != 0 && result != isc_segment) {
            closeQuietly(blob);
            db.check(status);
        }
        contents.append(segment, length);
    }
    isc_close_blob(status.vector(), &blob);
    db.check(status);
    return contents;
}

ISC_QUAD writeBlob(FirebirdTransaction& transaction, const QByteArray& contents)
{
    FirebirdAttachment& db = transaction.attachment();
    FirebirdStatus status;
    isc_blob_handle blob = 0;
    // Zeroed until isc_create_blob2 stores the new blob's id.
    ISC_QUAD id = {};
    isc_create_blob2(status.vector(), db.handle(), transaction.handle(), &blob, &id, 0, nullptr);
    db.check(status);
    // Empty contents skip the loop and still create and close an empty blob. Each pass writes
    // min(kSegment, bytes left).
    for (qsizetype at = 0; at < contents.size(); at += kSegment) {
        const auto length =
            static_cast<unsigned short>(qMin<qsizetype>(kSegment, contents.size() - at));
        isc_put_segment(status.vector(), &blob, length, contents.constData() + at);
        if (status.failed()) {
            FirebirdStatus ignored;
            // Cancelling discards the partly written blob; its separate status keeps `status`
            // holding the put failure for check.
            isc_cancel_blob(ignored.vector(), &blob);
            db.check(status);
        }
    }
    // The id is returned only if this close succeeds, since check raises otherwise.
    isc_close_blob(status.vector(), &blob);
    db.check(status);
    return id;
}

} // namespace tfx::firebird
