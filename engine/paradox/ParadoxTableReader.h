#pragma once

#include "ParadoxTableData.h"

#include <memory>

namespace tfx::paradox {

// Reads Paradox files. Encrypted tables are decoded with the key their header carries; the
// reader does not ask for the password: whoever opens a table for a user checks it first
// (see ParadoxTableCache).
class TableReader
{
public:
    // Reads a .DB file and decodes every record, taking the blocks from the file as the chain
    // reaches them (the whole file is never held); a large file read for the first time is
    // walked by two threads, each decoding some of the fields, unless `twoThreads` is false. A
    // file that changes meanwhile is read again.
    // Given the version of the table read before, the rows of every block whose records are
    // unchanged are taken from it rather than decoded (blocks are told apart by a 128-bit
    // fingerprint of their records). Only the fields in `fields` are decoded (all when empty);
    // a previous version without all of them is not used.
    static std::shared_ptr<TableData> read(const QString& path, const TableData* previous = nullptr,
                                           const FieldSet& fields = {}, bool twoThreads = true);
    // The work of decoding `fields` (every field when empty) of every record the header counts,
    // in units of one number decoded: weighs tables read at the same time against each other.
    static qint64 decodingWork(const TableHeader& header, const FieldSet& fields);
    // Decodes the bytes of a whole .DB file, taking unchanged blocks from `previous` as read()
    // does.
    static std::shared_ptr<TableData> decode(const QByteArray& file, const QString& path,
                                             const FileStamp& stamp = {},
                                             const TableData* previous = nullptr);
    // Reads and validates only the header of any Paradox file.
    static TableHeader readHeader(const QString& path, FileKind kind);
};

// Bytes kept from the start of a file to notice a change by its counters.
constexpr int stampHeadSize = 0x80;

} // namespace tfx::paradox
