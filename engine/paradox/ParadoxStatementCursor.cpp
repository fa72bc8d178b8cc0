/*
 * Steps a SQLite statement one row at a time as rows are asked for, appending each row to a shared
 * ResultSet that next() copies out by index. At SQLITE_DONE the statement is finalized and the
 * rows go to the connection as the kept result for the text. A cursor destroyed earlier hands its
 * open statement, rows and waiting row to the connection instead. A failed step records the
 * connection's error and raises it again at every later fetch.
 */
#include "ParadoxStatementCursor.h"

#include "EDBEngineError.h"
#include "ParadoxConnection.h"

#include <sqlite3.h>

namespace tfx::paradox {

StatementCursor::StatementCursor(ParadoxConnection& connection, const QString& sql,
                                 sqlite3_stmt* statement, QList<Column> columns, Reads reads,
                                 int stepped)
    : m_connection(&connection), m_sql(sql), m_statement(statement),
      m_rows(std::make_shared<ResultSet>()), m_reads(std::move(reads)),
      m_rowWaiting(stepped == SQLITE_ROW)
{
    m_rows->columns = std::move(columns);
    // A statement whose first step gave no row is finished here, so an empty result is kept at
    // once.
    if (!m_rowWaiting)
        finish();
}

StatementCursor::StatementCursor(ParadoxConnection& connection, const QString& sql,
                                 sqlite3_stmt* statement, std::shared_ptr<ResultSet> rows,
                                 Reads reads, bool rowWaiting)
    : m_connection(&connection), m_sql(sql), m_statement(statement), m_rows(std::move(rows)),
      m_reads(std::move(reads)), m_rowWaiting(rowWaiting)
{}

StatementCursor::~StatementCursor()
{
    if (m_connection)
        m_connection->forgetStream(this);
    // Only an open statement with no error is handed back; after abandon() the connection is null,
    // and after a failed step the statement is null.
    if (m_statement && m_connection && !m_error) {
        m_connection->suspendStream({m_sql, m_statement, m_rows, m_reads, m_rowWaiting});
        return;
    }
    if (m_statement)
        sqlite3_finalize(m_statement);
}

bool StatementCursor::next(QVariantList& row)
{
    // Rows already in m_rows are given before any new step: a cursor resumed with 3 rows gives
    // those 3, then the fourth next() steps.
    if (m_next >= m_rows->rowCount && !stepIntoRows())
        return false;
    m_rows->copyRow(m_next++, row);
    return true;
}

void StatementCursor::drain()
{
    while (stepIntoRows()) {
    }
}

void StatementCursor::abandon()
{
    if (m_statement) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        // Set so that the next fetch raises instead of returning false, and a partial result is
        // not taken for a whole one.
        m_error = std::make_exception_ptr(
            EDBEngineError(dbierr::SqlError,
                           QStringLiteral("The database was closed before all rows were read.")));
    }
    m_connection = nullptr;
}

bool StatementCursor::stepIntoRows()
{
    if (m_error)
        std::rethrow_exception(m_error);
    if (!m_statement)
        return false;
    // A row left waiting by the first step, or by a suspended cursor, is appended without stepping
    // again.
    if (!m_rowWaiting) {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_DONE) {
            finish();
            return false;
        }
        if (rc != SQLITE_ROW) {
            // The connection knows the engine's own error; every later fetch repeats it.
            sqlite3_stmt* failed = m_statement;
            // Cleared before the connection is told, so neither a later step nor the destructor
            // touches the failed statement.
            m_statement = nullptr;
            try {
                m_connection->statementFailed(failed);
            } catch (...) {
                m_error = std::current_exception();
                throw;
            }
        }
    }
    m_rowWaiting = false;
    m_rows->appendRow(m_statement);
    return true;
}

void StatementCursor::finish()
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    // A cursor abandoned by its connection keeps nothing.
    if (m_connection)
        m_connection->keepStreamedResult(m_sql, m_rows, m_reads);
}

} // namespace tfx::paradox
