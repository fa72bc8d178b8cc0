/*
 * Keeps a single ODBC environment handle for the whole process. It is allocated on first use and
 * set to ODBC 3 behavior.
 */
#include "OdbcEnvironment.h"

#include "EDBEngineError.h"
#include "OdbcDiagnostics.h"

#include <sqlext.h>

namespace tfx::odbc {

namespace {

class Environment
{
public:
    Environment()
    {
        // If allocation fails there is no handle to read diagnostics from, so a fixed message is
        // used.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_handle))) {
            throw EDBEngineError(dbierr::NotInitialized,
                                 QStringLiteral("The ODBC driver manager could not be loaded"));
        }
        const SQLRETURN rc = SQLSetEnvAttr(m_handle, SQL_ATTR_ODBC_VERSION,
                                           reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(rc)) {
            // Diagnostics are read before the handle is freed, because they belong to that handle.
            const auto diagnostics = diagnosticsOf(SQL_HANDLE_ENV, m_handle);
            SQLFreeHandle(SQL_HANDLE_ENV, m_handle);
            m_handle = SQL_NULL_HENV;
            raise(diagnostics, dbierr::NotInitialized);
        }
    }
    ~Environment()
    {
        if (m_handle != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, m_handle);
    }
    // Copying is deleted so the handle is freed only once.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SQLHENV handle() const { return m_handle; }

private:
    SQLHENV m_handle = SQL_NULL_HENV;
};

} // namespace

SQLHENV environment()
{
    // A function-local static is built once. If its constructor throws, the next call tries again.
    static Environment environment;
    return environment.handle();
}

} // namespace tfx::odbc
