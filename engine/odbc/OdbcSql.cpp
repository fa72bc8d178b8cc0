/*
 * Builds the SQL text for reading a whole table and for updating one field of one row. Names
 * written by the program go through programName; column names as the server reported them go
 * through reportedName. The update's WHERE clause requires every comparable column to hold its
 * value as read, so it only matches a row that still has those values. Parameters are collected in
 * the order their question marks appear.
 */
#include "OdbcSql.h"

namespace tfx::odbc {

namespace {

bool comparable(FieldType type)
{
    // Binary, memo and unknown columns are left out of the WHERE clause.
    return fieldKind(type) != FieldKind::Binary && type != FieldType::Memo &&
           type != FieldType::Unknown;
}

bool isWholeMillisecondType(FieldType type)
{
    return type == FieldType::Time || type == FieldType::DateTime;
}

} // namespace

QString selectTableSql(const QString& table, const QStringList& indexFields,
                       const OdbcNaming& naming)
{
    QString sql = QStringLiteral("SELECT * FROM ") + naming.programName(table);
    QStringList order;
    for (const QString& field : indexFields)
        order << naming.programName(field.trimmed());
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

OdbcUpdate updateStatement(const RecordUpdate& update, const OdbcNaming& naming)
{
    OdbcUpdate result;
    const Column& target = update.columns[update.field];
    result.sql = QStringLiteral("UPDATE %1 SET %2 = ?")
                     .arg(naming.programName(update.table), naming.reportedName(target.name));
    // The new value is the first parameter, matching the question mark in SET.
    result.params << OdbcParam{update.value, target.type};
    QStringList conditions;
    for (int i = 0; i < update.columns.size(); ++i) {
        const Column& column = update.columns[i];
        if (!comparable(column.type))
            continue;
        // A column with no original value compares as null, giving IS NULL.
        const QVariant original = i < update.original.size() ? update.original[i] : QVariant();
        const QString name = naming.reportedName(column.name);
        if (original.isNull()) {
            conditions << name + QStringLiteral(" IS NULL");
        } else if (isWholeMillisecondType(column.type)) {
            // What we read was cut to the millisecond: the row holds a value within it.
            conditions << name + QStringLiteral(" BETWEEN ? AND ?");
            // The second copy is flagged as the upper end of its millisecond, so 13:45:10.123
            // matches stored values from .123000 to .123999.
            result.params << OdbcParam{original, column.type}
                          << OdbcParam{original, column.type, true};
        } else {
            conditions << name + QStringLiteral(" = ?");
            result.params << OdbcParam{original, column.type};
        }
    }
    // With no comparable columns the UPDATE has no WHERE clause and applies to every row of the
    // table.
    if (!conditions.isEmpty())
        result.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return result;
}

} // namespace tfx::odbc
