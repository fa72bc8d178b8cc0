#include "OdbcConnection.h"

#include "EDBEngineError.h"
#include "OdbcCursor.h"
#include "OdbcSql.h"
#include "OdbcTransaction.h"

namespace tfx::odbc {

OdbcConnection::OdbcConnection(const QString& dsn, const QString& user, const QString& password)
    : m_dsn(dsn), m_user(user), m_password(password),
      m_link(std::make_shared<OdbcLink>(dsn, user, password))
{}

std::shared_ptr<OdbcLink> OdbcConnection::link()
{
    // Cursors still open on a lost link keep it until they go.
    if (m_link->broken())
        m_link = std::make_shared<OdbcLink>(m_dsn, m_user, m_password);
    return m_link;
}

std::unique_ptr<Cursor> OdbcConnection::query(const QString& sql)
{
    return std::make_unique<OdbcCursor>(link(), sql);
}

std::unique_ptr<Cursor> OdbcConnection::table(const QString& name, const QStringList& indexFields)
{
    const auto current = link();
    return std::make_unique<OdbcCursor>(current,
                                        selectTableSql(name, indexFields, current->naming()));
}

void OdbcConnection::updateRecord(const RecordUpdate& update)
{
    if (update.field < 0 || update.field >= update.columns.size())
        throw EDBEngineError(dbierr::SqlError, QStringLiteral("No field to update"));
    const auto current = link();
    current->bufferOpenCursors();
    const OdbcUpdate statement = updateStatement(update, current->naming());
    OdbcTransaction transaction(*current);
    SQLLEN rows = 0;
    {
        OdbcStatement prepared(current);
        prepared.prepare(statement.sql);
        OdbcParamBinder binder;
        binder.bind(prepared, statement.params);
        prepared.execute();
        rows = prepared.rowCount();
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

} // namespace tfx::odbc
