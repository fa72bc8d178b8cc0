/*
 * Reads an ODBC handle's diagnostic records and turns them into either a lost-link check or an
 * EDBEngineError.
 */
#include "OdbcDiagnostics.h"

#include "EDBEngineError.h"
#include "OdbcText.h"

namespace tfx::odbc {

namespace {

// Connection exceptions (class 08) and an administrator's shutdown of the server.
bool meansLostConnection(const QString& state)
{
    // For example "08S01" (link failure) or "57P01" all count as a lost connection.
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
           state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

} // namespace

QList<OdbcDiagnostic> diagnosticsOf(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QList<OdbcDiagnostic> records;
    // Records are numbered from 1, and the loop stops at the first call that fails or returns
    // SQL_NO_DATA.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, message,
                                            SQLSMALLINT(std::size(message)), &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        // length is the full message length, which may be larger than the buffer. A 3000-character
        // message is cut to 2047 characters.
        const qsizetype chars = qMin<qsizetype>(length, qsizetype(std::size(message)) - 1);
        QString text = fromWide(message, chars);
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        // SQLSTATE is always five characters; the sixth slot holds the terminator.
        records << OdbcDiagnostic{fromWide(state, 5), int(native), text};
    }
    return records;
}

bool connectionLost(const QList<OdbcDiagnostic>& diagnostics)
{
    for (const OdbcDiagnostic& d : diagnostics) {
        if (meansLostConnection(d.state))
            return true;
    }
    return false;
}

void raise(const QList<OdbcDiagnostic>& diagnostics, int fallbackCode)
{
    QList<EDBEngineError::Entry> entries;
    for (const OdbcDiagnostic& d : diagnostics)
        entries << EDBEngineError::Entry{d.nativeError != 0 ? d.nativeError : fallbackCode, d.text};
    // With no records at all, the error still carries one entry with the fallback code and empty
    // text.
    if (entries.isEmpty())
        entries << EDBEngineError::Entry{fallbackCode, QString()};
    throw EDBEngineError(entries);
}

} // namespace tfx::odbc
