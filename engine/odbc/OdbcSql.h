#pragma once

#include "Connection.h"
#include "OdbcNaming.h"
#include "OdbcParams.h"

namespace tfx::odbc {

QString selectTableSql(const QString& table, const QStringList& indexFields,
                       const OdbcNaming& naming);

// UPDATE table SET field = ? WHERE each column holds its value as read. Memo and blob columns
// are left out of the condition: SQL Server cannot compare its text, ntext and image types.
struct OdbcUpdate
{
    QString sql;
    QList<OdbcParam> params;
};
OdbcUpdate updateStatement(const RecordUpdate& update, const OdbcNaming& naming);

} // namespace tfx::odbc
