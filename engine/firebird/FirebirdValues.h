#pragma once

#include "Cursor.h"
#include "FirebirdSqlda.h"
#include "FirebirdTransaction.h"
#include "ServerSql.h"

#include <QList>
#include <QVariant>

namespace tfx::firebird {

// The column an output variable becomes (numbers with decimals are Float, as with the BCD
// mapping off; whole NUMERICs keep the integer type they are stored in).
Column columnOf(const XSQLVAR& var);

// Asks the server for text instead of a type this client cannot read.
void coerceUnreadable(XSQLVAR& var);

// The value of an output variable after a fetch.
QVariant readValue(const XSQLVAR& var, FirebirdTransaction& transaction);

// Fills the input variables as the server described them, text as Windows-1252. A time or
// timestamp read by us lost its ten-thousandths of a second; `lastOfMillisecond` fills them
// with 9 to give the top of the millisecond it stands for.
void bindParams(FirebirdSqlda& input, const QList<StatementParam>& params,
                FirebirdTransaction& transaction);

} // namespace tfx::firebird
