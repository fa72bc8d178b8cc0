#include "OdbcConnection.h"

#include "OdbcCursor.h"
#include "OdbcParams.h"
#include "OdbcTransaction.h"

namespace tfx::odbc {

namespace {

// Memo and blob columns are left out of an update's condition: SQL Server cannot compare its
// text, ntext and image types.
bool comparable(FieldType type)
{
    return fieldKind(type) != FieldKind::Binary && type != FieldType::Memo &&
           type != FieldType::Unknown;
}

} // namespace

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
    return std::make_unique<OdbcCursor>(
        current, selectTableSql(name, indexFields, current->naming().sqlNaming()));
}

void OdbcConnection::updateRecord(const RecordUpdate& update)
{
    checkUpdateField(update);
    const auto current = link();
    current->bufferOpenCursors();
    const UpdateStatement statement =
        updateStatement(update, current->naming().sqlNaming(), comparable);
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
    settleUpdate(
        rows, [&] { transaction.commit(); }, [&] { transaction.rollback(); });
}

} // namespace tfx::odbc
