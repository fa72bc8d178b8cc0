#pragma once

#include "ParadoxTableData.h"
#include "PasswordSource.h"

#include <QHash>
#include <QSet>
#include <future>
#include <map>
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
    ~TableCache();
    TableCache(const TableCache&) = delete;
    TableCache& operator=(const TableCache&) = delete;

    // The table as the file holds it now: the kept copy when the file is unchanged, else a
    // fresh read. Raises EDBEngineError for a missing, damaged or protected table. It holds at
    // least `fields` (every field when empty), and every field asked for before: the fields of
    // each table a connection's statements read are decoded, the others never are.
    std::shared_ptr<const TableData> table(const QString& path, const FieldSet& fields = {});

    // A table to read ahead: the fields to decode, and the ranks and folded values to build.
    struct ReadAhead
    {
        QString path;
        FieldSet fields;
        TextWork work;
    };
    // Starts decoding each table never read yet on a thread of its own, so that tables a
    // statement will need are read side by side: its `fields` and those asked for before.
    // table() takes the result over as it would a kept copy: checked against the file as it is
    // then, its password asked for, and its failures left for table()'s own read to report. A
    // protected table whose password was not given yet is left to table(). The ranks and folded
    // values of `work` are built on that thread too. The tables share the processor's cores:
    // only the one with the most to decode may take two threads.
    void readAhead(const std::vector<ReadAhead>& tables);

    // Checks the password of a table whose header says it is protected, asking the password
    // source when none of its passwords fits. Raises "Invalid password." otherwise.
    void checkPassword(const TableHeader& header);

    void forget(const QString& path);

private:
    bool fits(quint32 key, const TableHeader& header) const;
    std::shared_ptr<const TableData> takeReadAhead(const QString& path);
    // The fields to decode of the table at `path`: `fields` and all asked for before.
    FieldSet fieldsAskedFor(const QString& path, const FieldSet& fields);

    PasswordSource& m_passwords;
    QHash<QString, std::shared_ptr<const TableData>> m_tables;
    QHash<QString, FieldSet> m_fieldsAskedFor;
    std::map<QString, std::future<std::shared_ptr<TableData>>> m_readingAhead;
    QSet<quint32> m_acceptedKeys;
};

} // namespace tfx::paradox
