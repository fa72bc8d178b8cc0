#pragma once

#include <sql.h>
#include <sqlext.h>

#include <QString>

namespace tfx::odbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters must be UTF-16");

// Text goes to and comes from the driver as UTF-16 (the wide functions and SQL_C_WCHAR): the
// driver converts from the data source's code page, so no code page is assumed here.
inline SQLWCHAR* wide(const QString& text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<ushort*>(text.utf16()));
}

inline QString fromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

} // namespace tfx::odbc
