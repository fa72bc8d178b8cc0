#pragma once

#include "ParadoxTableData.h"
#include "PasswordSource.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

namespace tfx::paradox {

// One state of a table file: its stamp and its first bytes (which hold the change counters).
struct FileVersion
{
    FileStamp stamp;
    QByteArray head;

    bool operator==(const FileVersion&) const = default;
    // The current version of the file at `path`, or nullopt when it cannot be read.
    static std::optional<FileVersion> of(const QString& path);
};

// The decoded tables of one connection, each kept while its file is unchanged, and the
// passwords of protected tables: a table is only handed out once one of the session's
// passwords fits its key.
class TableCache
{
public:
    explicit TableCache(PasswordSource& passwords) : m_passwords(passwords) {}

    // The table as the file holds it now: the kept copy when the file is unchanged, else a
    // fresh read. Raises EDBEngineError for a missing, damaged or protected table.
    std::shared_ptr<const TableData> table(const QString& path);

    // Checks the password of a table whose header says it is protected, asking the password
    // source when none of its passwords fits. Raises "Invalid password." otherwise.
    void checkPassword(const TableHeader& header);

    void forget(const QString& path);

private:
    bool fits(quint32 key, const TableHeader& header) const;

    PasswordSource& m_passwords;
    QHash<QString, std::shared_ptr<const TableData>> m_tables;
    QSet<quint32> m_acceptedKeys;
};

} // namespace tfx::paradox
