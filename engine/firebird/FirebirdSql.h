#pragma once

#include "Connection.h"
#include "FirebirdValues.h"

namespace tfx::firebird {

// Names in statements we build: bare where the server reads them back as meant, quoted
// otherwise. Dialect 1 has no quoted names, so there they always go bare.
QString programName(const QString& name, unsigned short dialect);  // as the program wrote it
QString reportedName(const QString& name, unsigned short dialect); // as the server named it

QString selectTableSql(const QString& table, const QStringList& indexFields,
                       unsigned short dialect);

// UPDATE table SET field = ? WHERE each column holds its value as read.
struct FirebirdUpdate
{
    QString sql;
    QList<FirebirdParam> params;
};
FirebirdUpdate updateStatement(const RecordUpdate& update, unsigned short dialect);

} // namespace tfx::firebird
