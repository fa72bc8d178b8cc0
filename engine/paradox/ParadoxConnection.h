#pragma once

#include "Connection.h"
#include "ParadoxGroupedSum.h"
#include "ParadoxResultSet.h"
#include "ParadoxStatementCursor.h"
#include "ParadoxTableCache.h"
#include "ParadoxVirtualTable.h"
#include "PasswordSource.h"

#include <QHash>
#include <functional>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tfx::paradox {

// The Paradox tables of one folder as one SQL database: an in-memory SQLite database in which
// each .DB file becomes a virtual table when a statement first names it. Decoded tables are
// kept while their files are unchanged, and results while every table they read is unchanged.
class ParadoxConnection : public Connection, private VirtualTableHost
{
public:
    ParadoxConnection(const QString& folder, PasswordSource& passwords, bool enableBcd);
    ~ParadoxConnection() override;

    std::unique_ptr<Cursor> query(const QString& sql) override;
    std::unique_ptr<Cursor> table(const QString& name, const QStringList& indexFields) override;
    void updateRecord(const RecordUpdate& update) override;
    void readAhead(const QStringList& statements) override;

private:
    friend class StatementCursor;

    struct Entry
    {
        QString path;
        QByteArray sqlName;
        std::shared_ptr<const TableData> data;
        quint64 generation = 0;
        std::optional<FieldSet> fields; // read by the statements prepared so far
        TextWork textWork;              // and the text they order by or match
    };
    struct KeptResult
    {
        std::shared_ptr<const ResultSet> rows;
        QList<QPair<QString, FileVersion>> reads;
        quint64 lastUse = 0;
    };

    QString entryPath(int entry) const override;
    std::shared_ptr<const TableData> entryData(int entry) override;
    void addEntryFields(int entry, const FieldSet& fields) override;
    void addEntryTextWork(int entry, const TextWork& work) override;
    int entryNamed(const QString& name) const;
    void setPendingError(std::exception_ptr error) override;
    void setStructureChanged(int entry) override;

    void checkFolder() const;
    QString tablePath(const QString& name) const;
    sqlite3_stmt* prepare(const QByteArray& sql);
    void createVirtualTable(const QByteArray& name);
    void dropVirtualTable(int entry);
    [[noreturn]] void throwSqlError(const char* message);
    void rethrowPending();
    std::shared_ptr<const ResultSet> keptResult(const QString& sql);
    std::shared_ptr<const ResultSet> maintainedResult(const QString& sql,
                                                      const QList<Column>& columns);
    void keepResult(const QString& sql, std::shared_ptr<const ResultSet> rows);
    void forgetResultsReading(const QString& path);
    StatementCursor::Reads tablesReadNow() const;

    // For the cursors of statements still being stepped.
    void drainStreams();
    void forgetStream(StatementCursor* cursor);
    // A statement whose cursor closed before its end, where it stood.
    struct SuspendedStream
    {
        QString sql;
        sqlite3_stmt* statement = nullptr;
        std::shared_ptr<ResultSet> rows;
        StatementCursor::Reads reads;
        bool rowWaiting = false;
    };
    void suspendStream(SuspendedStream stream);
    std::unique_ptr<Cursor> resumedStream(const QString& sql);
    // Ends the suspended statements that read a table changed since (every one with `all`).
    void endSuspendedStreams(bool all);
    void endSuspendedStreamsWhere(const std::function<bool(const SuspendedStream&)>& ends);
    void keepStreamedResult(const QString& sql, std::shared_ptr<const ResultSet> rows,
                            const StatementCursor::Reads& reads);
    [[noreturn]] void statementFailed(sqlite3_stmt* statement);

    QString m_folder;
    bool m_enableBcd;
    TableCache m_tables;
    sqlite3* m_db = nullptr;
    std::vector<Entry> m_entries;
    quint64 m_generation = 0;
    std::exception_ptr m_pendingError;
    int m_structureChanged = -1;
    QHash<QString, KeptResult> m_results;
    // Grouped sums kept up to date from the changed blocks of their table, by statement text.
    std::map<QString, std::unique_ptr<GroupedSum>> m_groupedSums;
    quint64 m_useCounter = 0;
    QList<StatementCursor*> m_streams;
    std::vector<SuspendedStream> m_suspended; // oldest first
};

} // namespace tfx::paradox
