#pragma once

#include "Cursor.h"
#include "OdbcStatement.h"

namespace tfx::odbc {

// A result column as the driver describes it, and the engine column it becomes (NUMERIC and
// DECIMAL are Float, as with the BCD mapping off; the money types are Currency).
struct OdbcColumn
{
    Column column;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
};

OdbcColumn describeColumn(OdbcStatement& statement, int number); // number from 1

// The value of a column of the fetched row, read in column order.
QVariant readValue(OdbcStatement& statement, int number, const OdbcColumn& column);

} // namespace tfx::odbc
