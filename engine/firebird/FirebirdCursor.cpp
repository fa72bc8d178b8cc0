/*
 * Streams the rows of one statement from its own read-only transaction, described once on
 * construction and read on demand. The constructor prepares and executes. A select then yields
 * rows through fetch; a non-select with output hands over the single row it got from execution;
 * one with no output is finished at once. finish frees the statement and commits, and the null
 * statement it leaves is how next knows there is nothing more.
 */
#include "FirebirdCursor.h"

#include "FirebirdValues.h"

namespace tfx::firebird {

// m_transaction is declared before m_statement, so it is built first and the statement can take
// *m_transaction; reordering those members would break this.
FirebirdCursor::FirebirdCursor(const std::shared_ptr<FirebirdAttachment>& attachment,
                               const QString& sql)
    : m_transaction(
          std::make_unique<FirebirdTransaction>(attachment, FirebirdTransaction::Mode::ReadOnly)),
      m_statement(std::make_unique<FirebirdStatement>(*m_transaction, sql))
{
    FirebirdSqlda& output = m_statement->output();
    for (int i = 0; i < output.count(); ++i)
        m_columns << columnOf(output.var(i));
    m_statement->execute();
    // A procedure call returns its one row with the execution.
    m_rowPending = !m_statement->isSelect() && output.count() > 0;
    // A non-select without output, an insert say, has nothing to return, so its transaction is
    // committed here and next returns false straight away.
    if (!m_statement->isSelect() && !m_rowPending)
        finish();
}

// Members are destroyed in reverse order, so an unfinished statement is freed before the
// transaction it refers to.
FirebirdCursor::~FirebirdCursor() = default;

bool FirebirdCursor::next(QVariantList& row)
{
    // Null after finish, so every later call returns false.
    if (!m_statement)
        return false;
    // The row execute placed in the output is handed out once, then the cursor finishes.
    if (m_rowPending) {
        m_rowPending = false;
        readRow(row);
        finish();
        return true;
    }
    if (!m_statement->fetch()) {
        finish();
        return false;
    }
    readRow(row);
    return true;
}

void FirebirdCursor::readRow(QVariantList& row)
{
    FirebirdSqlda& output = m_statement->output();
    // The caller's list is cleared and refilled in column order.
    row.clear();
    row.reserve(output.count());
    for (int i = 0; i < output.count(); ++i)
        row << readValue(output.var(i), *m_transaction);
}

void FirebirdCursor::finish()
{
    // The statement goes first: it refers to the transaction, and its handle is dropped before the
    // commit ends that transaction.
    m_statement.reset();
    m_transaction->commit();
}

} // namespace tfx::firebird
