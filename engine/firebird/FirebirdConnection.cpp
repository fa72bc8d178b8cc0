/*
 * Hands out cursors and runs single-record updates over a shared attachment, replacing it once it
 * reports the server lost. Each cursor and update gets the current attachment through
 * attachment(), so a new one is made only on the first call after a failure. Cursors still holding
 * the broken attachment keep it alive through their shared pointers. Updates run in a read-write
 * transaction of their own, and the changed-row count goes to settleUpdate together with commit
 * and rollback callbacks.
 */
#include "FirebirdConnection.h"

#include "FirebirdCursor.h"
#include "FirebirdSql.h"
#include "FirebirdStatement.h"
#include "FirebirdValues.h"

namespace tfx::firebird {

// Credentials are kept so attachment() can make a new attachment with the same ones later; the
// first is created here.
FirebirdConnection::FirebirdConnection(const QString& serverName, const QString& user,
                                       const QString& password)
    : m_serverName(serverName), m_user(user), m_password(password),
      m_attachment(std::make_shared<FirebirdAttachment>(serverName, user, password))
{}

std::shared_ptr<FirebirdAttachment> FirebirdConnection::attachment()
{
    // Cursors still open on a lost attachment keep it until they go.
    if (m_attachment->broken())
        m_attachment = std::make_shared<FirebirdAttachment>(m_serverName, m_user, m_password);
    return m_attachment;
}

std::unique_ptr<Cursor> FirebirdConnection::query(const QString& sql)
{
    return std::make_unique<FirebirdCursor>(attachment(), sql);
}

std::unique_ptr<Cursor> FirebirdConnection::table(const QString& name,
                                                  const QStringList& indexFields)
{
    // The statement is named with the dialect of the same attachment the cursor then runs on.
    const auto db = attachment();
    return std::make_unique<FirebirdCursor>(
        db, selectTableSql(name, indexFields, naming(db->dialect())));
}

void FirebirdConnection::updateRecord(const RecordUpdate& update)
{
    checkUpdateField(update);
    const auto db = attachment();
    // The field-type filter handed to updateStatement passes every type except FieldType::Unknown.
    const UpdateStatement statement = updateStatement(
        update, naming(db->dialect()), [](FieldType type) { return type != FieldType::Unknown; });
    FirebirdTransaction transaction(db, FirebirdTransaction::Mode::ReadWrite);
    int rows = 0;
    {
        FirebirdStatement prepared(transaction, statement.sql);
        bindParams(prepared.input(), statement.params, transaction);
        prepared.execute();
        rows = prepared.rowsAffected();
    }
    // settleUpdate receives the changed-row count, with commit and rollback as callbacks that end
    // this transaction.
    settleUpdate(
        rows, [&] { transaction.commit(); }, [&] { transaction.rollback(); });
}

} // namespace tfx::firebird
