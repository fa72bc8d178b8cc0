/*
 * Builds the SQL a server driver runs to open a table or write one field back, and settles what
 * that write did. Both builders take every name through SqlNaming. The parameters of
 * updateStatement follow the order of its ? marks: the new value first, then one or two for each
 * compared column. updateStatement indexes the target column unchecked, so checkUpdateField must
 * pass first. settleUpdate turns the count of rows written into a commit, or a rollback and an
 * error.
 */
#include "ServerSql.h"

#include "EDBEngineError.h"

namespace tfx {

namespace {

bool isWholeMillisecondType(FieldType type)
{
    return type == FieldType::Time || type == FieldType::DateTime;
}

} // namespace

QString selectTableSql(const QString& table, const QStringList& indexFields,
                       const SqlNaming& naming)
{
    QString sql = QStringLiteral("SELECT * FROM ") + naming.programName(table);
    QStringList order;
    // Index fields are trimmed, so " Name" in a field list still names the field.
    for (const QString& field : indexFields)
        order << naming.programName(field.trimmed());
    // An empty field list adds no ORDER BY, leaving the rows in the server's own order.
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

UpdateStatement updateStatement(const RecordUpdate& update, const SqlNaming& naming,
                                const std::function<bool(FieldType)>& comparable)
{
    UpdateStatement result;
    const Column& target = update.columns[update.field];
    result.sql = QStringLiteral("UPDATE %1 SET %2 = ?")
                     .arg(naming.programName(update.table), naming.reportedName(target.name));
    // The SET value comes first because its ? stands before every ? of the WHERE clause.
    result.params << StatementParam{update.value, target.type};
    QStringList conditions;
    for (int i = 0; i < update.columns.size(); ++i) {
        const Column& column = update.columns[i];
        if (!comparable(column.type))
            continue;
        // A column with no original value is taken as NULL and so asks IS NULL.
        const QVariant original = i < update.original.size() ? update.original[i] : QVariant();
        const QString name = naming.reportedName(column.name);
        // NULL never equals a parameter, so it is matched with IS NULL and takes no parameter.
        if (original.isNull()) {
            conditions << name + QStringLiteral(" IS NULL");
        } else if (isWholeMillisecondType(column.type)) {
            // What we read was cut to the millisecond: the row holds a value within it.
            conditions << name + QStringLiteral(" BETWEEN ? AND ?");
            // A time read as 12:00:00.123 becomes BETWEEN 12:00:00.123 AND the last instant of
            // that millisecond.
            result.params << StatementParam{original, column.type}
                          << StatementParam{original, column.type, true};
        } else {
            conditions << name + QStringLiteral(" = ?");
            result.params << StatementParam{original, column.type};
        }
    }
    // With no comparable column there is no WHERE and every row is written; settleUpdate then
    // rolls that back unless the table held exactly one row.
    if (!conditions.isEmpty())
        result.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return result;
}

void checkUpdateField(const RecordUpdate& update)
{
    if (update.field < 0 || update.field >= update.columns.size())
        throw EDBEngineError(dbierr::SqlError, QStringLiteral("No field to update"));
}

void settleUpdate(qint64 rows, const std::function<void()>& commit,
                  const std::function<void()>& rollback)
{
    if (rows == 1) {
        commit();
        return;
    }
    // The rollback comes before either error, so nothing written stays.
    rollback();
    if (rows == 0)
        throw EDBEngineError(dbierr::RecordChanged,
                             QStringLiteral("Record changed by another user."));
    // Rows alike in every column read cannot be told apart: writing one would write them all.
    throw EDBEngineError(
        dbierr::SqlError,
        QStringLiteral("%1 records hold the values read; none was changed.").arg(rows));
}

} // namespace tfx
