#pragma once

#include "Connection.h"

namespace tfx::paradox {

class TableCache;

// The driver's only write: one field of one record, in place. The record is found in a fresh
// read of the file by every fetched column that is a field of the table; only the bytes of
// that field change (for an encrypted table, the bytes of the re-encrypted 256-byte chunks
// that hold it), plus the header's change counter at 0x2D. The family stamp at 0x2E and every
// other header byte stay as they are.
class RecordPatcher
{
public:
    // Raises EDBEngineError, having written nothing, when the record is gone ("Record changed
    // by another user."), the file is read-only, write-protected, awaiting a rebuild or locked
    // by another program, the password does not fit, or the field cannot be patched in place
    // (memo and BLOB kinds, key fields, fields of a maintained secondary index, AutoInc); and
    // "Cannot write file." when the system refuses the bytes, what part of them arrived having
    // been put back.
    static void apply(const QString& path, const RecordUpdate& update, TableCache& passwords);
};

} // namespace tfx::paradox
