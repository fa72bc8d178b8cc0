#pragma once

#include "Connection.h"

#include <QList>
#include <functional>

namespace tfx {

// How a server reads names in the statements we build: a table or field as the program wrote
// it, and a column as the server itself named it when it described a result.
struct SqlNaming
{
    std::function<QString(const QString&)> programName;
    std::function<QString(const QString&)> reportedName;
};

// A parameter of a prepared statement: its value and the engine type of the column it meets.
// A time or timestamp read by us lost what is below the millisecond; `lastOfMillisecond` asks
// for the top of the millisecond it stands for.
struct StatementParam
{
    QVariant value;
    FieldType type = FieldType::Unknown;
    bool lastOfMillisecond = false;
};

// "SELECT * FROM table ORDER BY index fields": a server orders by any field list.
QString selectTableSql(const QString& table, const QStringList& indexFields,
                       const SqlNaming& naming);

// UPDATE table SET field = ? WHERE each column holds its value as read. Columns the server
// cannot compare (`comparable` false) are left out of the condition.
struct UpdateStatement
{
    QString sql;
    QList<StatementParam> params;
};
UpdateStatement updateStatement(const RecordUpdate& update, const SqlNaming& naming,
                                const std::function<bool(FieldType)>& comparable);

// Fails unless the update names one of its columns as the field to write.
void checkUpdateField(const RecordUpdate& update);

// Settles an UPDATE that names the values read: exactly one row written commits; otherwise it
// rolls back and fails with why.
void settleUpdate(qint64 rows, const std::function<void()>& commit,
                  const std::function<void()>& rollback);

} // namespace tfx
