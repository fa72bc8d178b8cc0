#pragma once

#include <sql.h>

#include <QList>
#include <QString>

namespace tfx::odbc {

// One diagnostic record of a failed call.
struct OdbcDiagnostic
{
    QString state; // SQLSTATE, "08S01" ...
    int nativeError = 0;
    QString text; // "[unixODBC][Driver Manager]Data source name not found ..."
};

QList<OdbcDiagnostic> diagnosticsOf(SQLSMALLINT handleType, SQLHANDLE handle);

// Whether the records say the connection is gone (link failure, server shut down).
bool connectionLost(const QList<OdbcDiagnostic>& diagnostics);

// EDBEngineError with one entry per record: its text and native error (`fallbackCode` where the
// driver gives none).
[[noreturn]] void raise(const QList<OdbcDiagnostic>& diagnostics, int fallbackCode);

} // namespace tfx::odbc
