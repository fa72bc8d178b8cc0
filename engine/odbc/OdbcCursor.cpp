/*
 * Reads one statement's rows, either straight from the open statement or from rows saved in
 * memory. While a statement is open the cursor stays registered with its link. When another
 * statement needs that link, bufferRemainingRows drains the rest of the rows into memory, closes
 * the statement and unregisters the cursor.
 */
#include "OdbcCursor.h"

namespace tfx::odbc {

OdbcCursor::OdbcCursor(const std::shared_ptr<OdbcLink>& link, const QString& sql) : m_link(link)
{
    // Other cursors still open on the link are drained first, before this statement starts.
    m_link->bufferOpenCursors();
    m_statement = std::make_unique<OdbcStatement>(m_link);
    m_statement->execDirect(sql);
    const int count = m_statement->columnCount();
    for (int i = 1; i <= count; ++i) {
        m_described << describeColumn(*m_statement, i);
        m_columns << m_described.last().column;
    }
    // A statement with no result columns is closed at once and never registered, so next returns
    // false straight away.
    if (count == 0)
        finish();
    else
        m_link->registerCursor(this);
}

OdbcCursor::~OdbcCursor()
{
    m_link->unregisterCursor(this);
}

bool OdbcCursor::next(QVariantList& row)
{
    // Saved rows come first. A saved error is thrown only after them, and only once; after that
    // the closed statement makes next return false.
    if (!m_buffered.isEmpty()) {
        row = m_buffered.takeFirst();
        return true;
    }
    if (m_bufferingError) {
        const EDBEngineError error = *m_bufferingError;
        m_bufferingError.reset();
        throw error;
    }
    if (!m_statement)
        return false;
    if (!fetchRow(row)) {
        finish();
        return false;
    }
    return true;
}

bool OdbcCursor::fetchRow(QVariantList& row)
{
    if (!m_statement->fetch())
        return false;
    row.clear();
    row.reserve(m_described.size());
    for (int i = 0; i < m_described.size(); ++i)
        row << readValue(*m_statement, i + 1, m_described[i]);
    return true;
}

void OdbcCursor::bufferRemainingRows()
{
    if (!m_statement)
        return;
    try {
        QVariantList row;
        while (fetchRow(row))
            m_buffered << row;
    } catch (const EDBEngineError& error) {
        // The error is held back so the rows read before it still reach the caller.
        m_bufferingError = error;
    }
    finish();
}

void OdbcCursor::finish()
{
    m_link->unregisterCursor(this);
    m_statement.reset();
}

} // namespace tfx::odbc
