/*
 * Converts text for the connection through the Windows-1252 helpers. When the conversion yields
 * nothing, toConnectionText builds an arithmetic-exception and transliteration-failed status
 * vector and raises it as the server would.
 */
#include "FirebirdText.h"

#include "FirebirdStatus.h"
#include "Windows1252.h"

namespace tfx::firebird {

QString fromConnectionText(const char* bytes, qsizetype size)
{
    return fromWindows1252(QByteArrayView(bytes, size));
}

QByteArray toConnectionText(const QString& text)
{
    if (auto bytes = toWindows1252(text))
        return *std::move(bytes);
    FirebirdStatus status;
    ISC_STATUS* v = status.vector();
    v[0] = isc_arg_gds;
    v[1] = isc_arith_except;
    v[2] = isc_arg_gds;
    v[3] = isc_transliteration_failed;
    v[4] = isc_arg_end;
    status.raise();
}

} // namespace tfx::firebird
