#pragma once

#include "ParadoxFieldCodec.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace tfx::paradox {

class TableFile;

// The .MB file of a table: memo and BLOB values too long for their leader. Every locator is
// checked against the file before its bytes are used; a damaged value reads as nullopt.
class MemoFile
{
public:
    ~MemoFile();

    // Opens the .MB file; nullopt-like nullptr when it is missing or its header is damaged.
    // `key` is the table's key: an encrypted table has an encrypted .MB.
    static std::shared_ptr<MemoFile> open(const QString& path, quint32 key);

    // The value stored at `locator` (the u32 of the record's BLOB descriptor) whose length the
    // record gives as `length`.
    std::optional<QByteArray> read(quint32 locator, quint32 length, PxType type) const;

private:
    MemoFile(std::unique_ptr<TableFile> file, qint64 size, quint32 key);
    std::optional<QByteArray> readPlain(qint64 offset, qint64 length) const;

    std::unique_ptr<TableFile> m_file;
    qint64 m_size;
    quint32 m_key;
};

} // namespace tfx::paradox
