#pragma once

#include "ServerSql.h"

#include <sql.h>

#include <QSet>
#include <QString>

namespace tfx::odbc {

// How a data source reads names in statements: its quote character, how it folds the case of
// bare names, and its reserved words. Names go bare where the server reads them back as meant.
class OdbcNaming
{
public:
    OdbcNaming() = default;
    explicit OdbcNaming(SQLHDBC connection); // asks the driver

    QString programName(const QString& name) const;  // as the program wrote it
    QString reportedName(const QString& name) const; // as the server named a column
    SqlNaming sqlNaming() const;                     // both, for the statements we build

private:
    QString quoted(const QString& name) const;
    QString folded(const QString& name) const;
    bool reserved(const QString& name) const;

    QString m_quote = QStringLiteral("\"");
    SQLUSMALLINT m_case = SQL_IC_UPPER;
    QSet<QString> m_keywords;
};

} // namespace tfx::odbc
