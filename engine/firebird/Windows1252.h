#pragma once

#include <QByteArray>
#include <QString>

namespace tfx::firebird {

// The connection character set: text travels between us and the server as Windows-1252.
// Bytes the code page leaves undefined stand for the control characters of the same number,
// as on Windows; characters it cannot hold are sent as '?'.
QString fromWindows1252(const char* bytes, qsizetype size);
QByteArray toWindows1252(const QString& text);

} // namespace tfx::firebird
