/*
 * Runs SQL over a folder of tables through an in-memory SQLite database. Each table name SQLite
 * does not know is declared as a virtual table of the module, backed by an Entry that holds its
 * path, the fields statements read, and the data loaded once per statement generation. query
 * serves a kept result while every file it read is unchanged, resumes a suspended stream for the
 * same SQL, tries the grouped-sum shortcut, and otherwise steps the statement, streaming results
 * made of table columns and collecting the others. A record update drops every kept result and
 * suspended statement that read that file.
 */
#include "ParadoxConnection.h"

#include "EDBEngineError.h"
#include "ParadoxErrors.h"
#include "ParadoxIndexCatalog.h"
#include "ParadoxRecordPatcher.h"
#include "ParadoxSqlFunctions.h"
#include "ParadoxTableCursor.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace tfx::paradox {

namespace {

// At most this many results are kept. The least recently used one goes first.
constexpr int keptResultLimit = 16;

// Whether every file read is still at the version it was read in.
bool unchangedSince(const StatementCursor::Reads& reads)
{
    return std::all_of(reads.cbegin(), reads.cend(), [](const auto& read) {
        const auto now = FileVersion::of(read.first);
        // A file whose version can no longer be read counts as changed.
        return now && *now == read.second;
    });
}

bool readsFile(const StatementCursor::Reads& reads, const QString& path)
{
    return std::any_of(reads.cbegin(), reads.cend(),
                       [&](const auto& read) { return read.first == path; });
}

QByteArray quotedIdentifier(const QByteArray& name)
{
    QByteArray q = name;
    q.replace('"', "\"\"");
    // Quotes inside are doubled: a"b becomes "a""b".
    return '"' + q + '"';
}

} // namespace

ParadoxConnection::ParadoxConnection(const QString& folder, PasswordSource& passwords,
                                     bool enableBcd)
    : m_folder(folder), m_enableBcd(enableBcd), m_tables(passwords)
{
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close_v2(m_db);
        // The handle is closed before the throw, since SQLite may return one even when opening
        // fails.
        throw EDBEngineError(dbierr::NotInitialized, message);
    }
    // Functions and the module are registered before any statement is prepared.
    registerSqlFunctions(m_db);
    registerParadoxModule(m_db, this);
}

ParadoxConnection::~ParadoxConnection()
{
    for (StatementCursor* stream : std::as_const(m_streams))
        stream->abandon();
    endSuspendedStreams(true);
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Cursor> ParadoxConnection::query(const QString& sql)
{
    checkFolder();
    // Open streams run to their end, each keeping its own error, before another statement starts.
    drainStreams();
    endSuspendedStreams(false);
    if (auto kept = keptResult(sql))
        return std::make_unique<ResultCursor>(std::move(kept));
    if (auto resumed = resumedStream(sql))
        return resumed;
    const QByteArray utf8 = sql.toUtf8();
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt* statement = prepare(utf8);
        // A new generation makes entryData load each table at most once for this statement.
        ++m_generation;
        m_pendingError = nullptr;
        // -1 means no table was found restructured.
        m_structureChanged = -1;
        QList<Column> columns = ResultSet::columnsOf(statement, m_enableBcd);
        std::shared_ptr<const ResultSet> maintained;
        try {
            maintained = maintainedResult(sql, columns);
        } catch (...) {
            // An exception thrown here would otherwise leave the statement unfinalized.
            sqlite3_finalize(statement);
            throw;
        }
        if (maintained) {
            sqlite3_finalize(statement);
            return std::make_unique<ResultCursor>(std::move(maintained));
        }
        const bool readOnly = sqlite3_stmt_readonly(statement) != 0;
        // A query whose columns all come from tables is stepped as its rows are fetched: the
        // first screen of a large result shows at once. The type of an expression column
        // depends on every value, and a statement that writes runs now: both run to the end.
        const bool streamed =
            readOnly && std::none_of(columns.cbegin(), columns.cend(),
                                     [](const Column& c) { return c.type == FieldType::Unknown; });
        auto rows = std::make_shared<ResultSet>();
        const int rc =
            streamed ? sqlite3_step(statement) : ResultSet::collect(statement, m_enableBcd, *rows);
        if (rc != SQLITE_DONE && !(streamed && rc == SQLITE_ROW)) {
            const QByteArray message = sqlite3_errmsg(m_db);
            sqlite3_finalize(statement);
            // A table restructured since it was declared is declared again.
            if (m_structureChanged >= 0 && attempt < 3) {
                dropVirtualTable(m_structureChanged);
                continue;
            }
            // An error raised inside the module takes precedence over SQLite's message.
            rethrowPending();
            throwSqlError(message.constData());
        }
        if (streamed) {
            auto cursor = std::make_unique<StatementCursor>(
                *this, sql, statement, std::move(columns), tablesReadNow(), rc);
            m_streams << cursor.get();
            return cursor;
        }
        sqlite3_finalize(statement);
        // Only read-only results are kept, with the file versions they read.
        if (readOnly)
            keepResult(sql, rows);
        return std::make_unique<ResultCursor>(std::move(rows));
    }
}

std::unique_ptr<Cursor> ParadoxConnection::table(const QString& name,
                                                 const QStringList& indexFields)
{
    checkFolder();
    endSuspendedStreams(false);
    const QString path = tablePath(name);
    const auto data = m_tables.table(path);
    QStringList wanted;
    for (const QString& f : indexFields)
        wanted << f.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<quint32> order;
    if (!wanted.isEmpty()) {
        const auto index = chooseIndex(indexesOf(path, data->header), data->header, wanted);
        if (!index) {
            throw EDBEngineError(
                dbierr::NoIndex,
                QStringLiteral("No index for fields '%1'").arg(wanted.join(QLatin1Char(';'))));
        }
        // A secondary index orders ties by the primary key, which it stores after its fields.
        QList<int> fields = index->fields;
        // For example, an index on field 3 in a table keyed on fields 0 and 1 orders rows by 3, 0,
        // 1.
        for (int k = 0; k < data->header.keyFields; ++k) {
            if (!fields.contains(k))
                fields << k;
        }
        order = orderedRows(*data, fields);
    }
    return std::make_unique<TableCursor>(data, std::move(order), m_enableBcd);
}

void ParadoxConnection::updateRecord(const RecordUpdate& update)
{
    checkFolder();
    const QString path = tablePath(update.table);
    try {
        RecordPatcher::apply(path, update, m_tables);
    } catch (...) {
        // Whether or not the patch succeeds, cached data for the file is dropped, so the next read
        // sees the file as it now is.
        m_tables.forget(path);
        forgetResultsReading(path);
        throw;
    }
    m_tables.forget(path);
    forgetResultsReading(path);
}

void ParadoxConnection::readAhead(const QStringList& statements)
{
    // While a statement is still being stepped, nothing is read ahead.
    if (!m_streams.isEmpty())
        return; // a statement still being stepped reads on first
    // Once the tables declared are all held, statements over them have nothing to wait for.
    if (!m_entries.empty() && std::all_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& e) {
            // Dropped entries have an empty path and count as done.
            return e.path.isEmpty() || e.data;
        }))
        return;
    // Preparing a statement declares its tables and tells which of their fields it reads.
    for (const QString& sql : statements) {
        try {
            // The statement is prepared only to declare its tables and record their fields. It is
            // finalized at once.
            sqlite3_finalize(prepare(sql.toUtf8()));
        } catch (const EDBEngineError&) {
            // reported when the statement runs
        }
    }
    // A table a statement has read is kept; its changes are read when a statement asks.
    std::vector<TableCache::ReadAhead> tables;
    for (const Entry& e : m_entries) {
        if (!e.path.isEmpty() && !e.data)
            tables.push_back({e.path, e.fields.value_or(FieldSet{}), e.textWork});
    }
    m_tables.readAhead(tables);
}

QString ParadoxConnection::entryPath(int entry) const
{
    // An entry out of range gives an empty path.
    return entry >= 0 && size_t(entry) < m_entries.size() ? m_entries[size_t(entry)].path
                                                          : QString();
}

std::shared_ptr<const TableData> ParadoxConnection::entryData(int entry)
{
    if (entry < 0 || size_t(entry) >= m_entries.size() || m_entries[size_t(entry)].path.isEmpty())
        throw EDBEngineError(dbierr::NoSuchTable, QStringLiteral("Table does not exist."));
    Entry& e = m_entries[size_t(entry)];
    // Checked once per statement: every scan of one statement sees the same table. The
    // connection's cache keeps the version read before, whose unchanged blocks a new read of
    // a changed table takes over.
    if (e.generation != m_generation || !e.data) {
        // The entry's reference is released before the reload. The cache keeps the previous
        // version to reuse.
        e.data.reset();
        e.data = m_tables.table(e.path, e.fields.value_or(FieldSet{}));
        e.generation = m_generation;
    }
    return e.data;
}

void ParadoxConnection::addEntryFields(int entry, const FieldSet& fields)
{
    if (entry < 0 || size_t(entry) >= m_entries.size())
        return;
    Entry& e = m_entries[size_t(entry)];
    // Fields from every statement are united, so a reload covers them all.
    e.fields = e.fields ? unitedFields(*e.fields, fields) : fields;
    // A statement reading more than the data held takes a version that holds it.
    if (e.data && !coversFields(e.data->decodedFields, *e.fields))
        e.data.reset();
}

void ParadoxConnection::addEntryTextWork(int entry, const TextWork& work)
{
    if (entry >= 0 && size_t(entry) < m_entries.size())
        m_entries[size_t(entry)].textWork.add(work);
}

int ParadoxConnection::entryNamed(const QString& name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        // Dropped entries are skipped, and names compare without case.
        if (!e.path.isEmpty() &&
            QString::fromUtf8(e.sqlName).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void ParadoxConnection::setPendingError(std::exception_ptr error)
{
    // Only the first error is kept until it is rethrown or cleared.
    if (!m_pendingError)
        m_pendingError = error;
}

void ParadoxConnection::setStructureChanged(int entry)
{
    m_structureChanged = entry;
}

void ParadoxConnection::checkFolder() const
{
    if (!QFileInfo(m_folder).isDir()) {
        throw EDBEngineError(
            {EDBEngineError::Entry{dbierr::DirNoAccess, QStringLiteral("Directory not found.")},
             EDBEngineError::Entry{dbierr::DirNoAccess, QStringLiteral("Directory: ") +
                                                            QDir::toNativeSeparators(m_folder)}});
    }
}

QString ParadoxConnection::tablePath(const QString& name) const
{
    const QDir dir(m_folder);
    // Name plus ".db" is tried first, then the name itself if it already ends in .db. "Orders"
    // matches ORDERS.DB; "orders.db" tries orders.db.db, then orders.db.
    QStringList wanted{name + QStringLiteral(".db")};
    if (name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        wanted << name;
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& w : wanted) {
        for (const QString& file : files) {
            if (file.compare(w, Qt::CaseInsensitive) == 0)
                return dir.filePath(file);
        }
    }
    // The error names the path with a .DB extension.
    throwFileError(dbierr::NoSuchTable, QStringLiteral("Table does not exist."),
                   dir.filePath(name + QStringLiteral(".DB")));
}

sqlite3_stmt* ParadoxConnection::prepare(const QByteArray& sql)
{
    static const QByteArray noSuchTable = "no such table: ";
    // Each unknown table gets declared, then the statement is prepared again.
    for (int attempt = 0; attempt < 256; ++attempt) {
        sqlite3_stmt* statement = nullptr;
        m_pendingError = nullptr;
        const int rc =
            sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr);
        if (rc == SQLITE_OK) {
            // SQL with no statement in it prepares with no error but gives a null statement.
            if (!statement)
                throwSqlError("No SQL statement.");
            return statement;
        }
        const QByteArray message = sqlite3_errmsg(m_db);
        rethrowPending();
        if (!message.startsWith(noSuchTable))
            throwSqlError(message.constData());
        QByteArray name = message.mid(noSuchTable.size());
        // The "main." schema prefix is dropped, so the table is declared under its bare name.
        if (name.startsWith("main."))
            name = name.mid(5);
        createVirtualTable(name);
    }
    throwSqlError("Too many tables.");
}

void ParadoxConnection::createVirtualTable(const QByteArray& name)
{
    const QString path = tablePath(QString::fromUtf8(name));
    const int entry = int(m_entries.size());
    m_entries.push_back(Entry{path, name, nullptr, 0, std::nullopt, {}});
    const QByteArray sql = "CREATE VIRTUAL TABLE main." + quotedIdentifier(name) + " USING " +
                           moduleName + "(" + QByteArray::number(entry) + ")";
    m_pendingError = nullptr;
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QByteArray message = error ? error : sqlite3_errmsg(m_db);
        sqlite3_free(error);
        // A failed declaration leaves its entry in place but marks it dropped.
        m_entries.back().path.clear();
        rethrowPending();
        throwSqlError(message.constData());
    }
}

void ParadoxConnection::dropVirtualTable(int entry)
{
    endSuspendedStreams(true); // a table being read cannot be dropped
    Entry& e = m_entries[size_t(entry)];
    const QByteArray sql = "DROP TABLE main." + quotedIdentifier(e.sqlName);
    // The result is ignored; the entry is marked dropped either way.
    sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
    e.path.clear();
    e.data.reset();
}

void ParadoxConnection::throwSqlError(const char* message)
{
    throw EDBEngineError(dbierr::SqlError, QString::fromUtf8(message));
}

void ParadoxConnection::rethrowPending()
{
    if (m_pendingError) {
        std::exception_ptr error = m_pendingError;
        m_pendingError = nullptr;
        std::rethrow_exception(error);
    }
}

std::shared_ptr<const ResultSet> ParadoxConnection::keptResult(const QString& sql)
{
    auto it = m_results.find(sql);
    if (it == m_results.end())
        return nullptr;
    // A stale result is erased. A fresh one gets the newest use count.
    if (!unchangedSince(it->reads)) {
        m_results.erase(it);
        return nullptr;
    }
    it->lastUse = ++m_useCounter;
    return it->rows;
}

std::shared_ptr<const ResultSet> ParadoxConnection::maintainedResult(const QString& sql,
                                                                     const QList<Column>& columns)
{
    constexpr size_t groupedSumLimit = 4;
    // Only statements with exactly two result columns can be grouped sums.
    if (columns.size() != 2)
        return nullptr;
    auto it = m_groupedSums.find(sql);
    if (it == m_groupedSums.end()) {
        const auto statement = GroupedSumStatement::parse(sql);
        if (!statement)
            return nullptr;
        // At most four parsed statements are kept, and all are cleared when the limit is reached.
        if (m_groupedSums.size() >= groupedSumLimit)
            m_groupedSums.clear();
        // SQLite adds real values one after another up to 3.42, with compensation after.
        const bool sequential = sqlite3_libversion_number() < 3043000;
        it = m_groupedSums.emplace(sql, std::make_unique<GroupedSum>(*statement, sequential)).first;
    }
    GroupedSum& sum = *it->second;
    // The table as the statement, just prepared, declared it.
    const int entry = entryNamed(sum.statement().table);
    if (entry < 0)
        return nullptr;
    const auto data = entryData(entry);
    const QString path = m_entries[size_t(entry)].path;
    // The key column as SQLite declared the table: a table restructured since goes through
    // SQLite, which declares it again.
    const int keyColumn = sum.statement().keyFirst ? 0 : 1;
    bool declaredAsRead = false;
    for (const FieldInfo& f : data->header.fields) {
        if (f.name.compare(sum.statement().keyField, Qt::CaseInsensitive) == 0) {
            const Column now =
                columnForDeclaredType(f.name, declaredType(f).toLatin1(), m_enableBcd);
            // The key field's type and size must match what SQLite declared, or SQLite runs the
            // statement.
            declaredAsRead =
                now.type == columns[keyColumn].type && now.size == columns[keyColumn].size;
        }
    }
    if (!declaredAsRead)
        return nullptr;
    auto rows = sum.resultFor(data, columns);
    if (rows)
        keepStreamedResult(sql, rows, {qMakePair(path, FileVersion{data->stamp, data->head})});
    return rows;
}

void ParadoxConnection::keepResult(const QString& sql, std::shared_ptr<const ResultSet> rows)
{
    keepStreamedResult(sql, std::move(rows), tablesReadNow());
}

StatementCursor::Reads ParadoxConnection::tablesReadNow() const
{
    StatementCursor::Reads reads;
    for (const Entry& e : m_entries) {
        // Only tables loaded for the current statement are recorded.
        if (e.generation == m_generation && e.data)
            reads << qMakePair(e.path, FileVersion{e.data->stamp, e.data->head});
    }
    return reads;
}

void ParadoxConnection::keepStreamedResult(const QString& sql,
                                           std::shared_ptr<const ResultSet> rows,
                                           const StatementCursor::Reads& reads)
{
    KeptResult kept{std::move(rows), reads, ++m_useCounter};
    // When full, the least recently used result is evicted, unless this SQL only replaces its own
    // entry.
    if (m_results.size() >= keptResultLimit && !m_results.contains(sql)) {
        auto oldest = m_results.begin();
        for (auto it = m_results.begin(); it != m_results.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        m_results.erase(oldest);
    }
    // insert replaces any result already kept for the same SQL.
    m_results.insert(sql, std::move(kept));
}

void ParadoxConnection::drainStreams()
{
    // A cursor whose statement fails keeps the error for its own next fetch.
    for (StatementCursor* stream : std::as_const(m_streams)) {
        try {
            stream->drain();
        } catch (...) {
        }
    }
}

void ParadoxConnection::suspendStream(SuspendedStream stream)
{
    constexpr size_t suspendedLimit = 4;
    // A suspended statement for the same SQL is finalized first, so at most one is kept per text.
    endSuspendedStreamsWhere([&](const SuspendedStream& s) { return s.sql == stream.sql; });
    if (m_suspended.size() >= suspendedLimit) {
        // Beyond four, the oldest suspended statement is finalized.
        sqlite3_finalize(m_suspended.front().statement);
        m_suspended.erase(m_suspended.begin());
    }
    m_suspended.push_back(std::move(stream));
}

std::unique_ptr<Cursor> ParadoxConnection::resumedStream(const QString& sql)
{
    for (auto it = m_suspended.begin(); it != m_suspended.end(); ++it) {
        if (it->sql != sql)
            continue;
        // The statement passes to the new cursor and leaves the suspended list.
        SuspendedStream s = std::move(*it);
        m_suspended.erase(it);
        auto cursor = std::make_unique<StatementCursor>(*this, s.sql, s.statement,
                                                        std::move(s.rows), s.reads, s.rowWaiting);
        m_streams << cursor.get();
        return cursor;
    }
    return nullptr;
}

void ParadoxConnection::endSuspendedStreams(bool all)
{
    // A statement going on over a table changed since it started would mix two versions.
    endSuspendedStreamsWhere(
        [&](const SuspendedStream& s) { return all || !unchangedSince(s.reads); });
}

void ParadoxConnection::endSuspendedStreamsWhere(
    const std::function<bool(const SuspendedStream&)>& ends)
{
    for (auto it = m_suspended.begin(); it != m_suspended.end();) {
        if (ends(*it)) {
            // The suspended statement is owned here and finalized before it is erased.
            sqlite3_finalize(it->statement);
            it = m_suspended.erase(it);
        } else {
            ++it;
        }
    }
}

void ParadoxConnection::forgetStream(StatementCursor* cursor)
{
    m_streams.removeOne(cursor);
}

void ParadoxConnection::statementFailed(sqlite3_stmt* statement)
{
    const QByteArray message = sqlite3_errmsg(m_db);
    sqlite3_finalize(statement);
    rethrowPending();
    // This always throws: the module's pending error first, otherwise SQLite's message.
    throwSqlError(message.constData());
}

void ParadoxConnection::forgetResultsReading(const QString& path)
{
    for (auto it = m_results.begin(); it != m_results.end();)
        it = readsFile(it->reads, path) ? m_results.erase(it) : std::next(it);
    endSuspendedStreamsWhere([&](const SuspendedStream& s) { return readsFile(s.reads, path); });
}

} // namespace tfx::paradox
