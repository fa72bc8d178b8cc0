#include "FirebirdConnection.h"

#include "EDBEngineError.h"
#include "FirebirdCursor.h"
#include "FirebirdSql.h"
#include "FirebirdStatement.h"

namespace tfx::firebird {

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
    const auto db = attachment();
    return std::make_unique<FirebirdCursor>(db, selectTableSql(name, indexFields, db->dialect()));
}

void FirebirdConnection::updateRecord(const RecordUpdate& update)
{
    if (update.field < 0 || update.field >= update.columns.size())
        throw EDBEngineError(dbierr::SqlError, QStringLiteral("No field to update"));
    const auto db = attachment();
    const FirebirdUpdate statement = updateStatement(update, db->dialect());
    FirebirdTransaction transaction(db, FirebirdTransaction::Mode::ReadWrite);
    int rows = 0;
    {
        FirebirdStatement prepared(transaction, statement.sql);
        bindParams(prepared.input(), statement.params, transaction);
        prepared.execute();
        rows = prepared.rowsAffected();
    }
    if (rows == 1) {
        transaction.commit();
        return;
    }
    transaction.rollback();
    if (rows == 0)
        throw EDBEngineError(dbierr::RecordChanged,
                             QStringLiteral("Record changed by another user."));
    // Rows alike in every column read cannot be told apart: writing one would write them all.
    throw EDBEngineError(
        dbierr::SqlError,
        QStringLiteral("%1 records hold the values read; none was changed.").arg(rows));
}

} // namespace tfx::firebird
