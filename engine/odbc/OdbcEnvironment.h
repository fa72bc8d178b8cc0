#pragma once

#include <sql.h>

namespace tfx::odbc {

// The process's one ODBC environment (ODBC 3 behaviour), made at first use.
SQLHENV environment();

} // namespace tfx::odbc
