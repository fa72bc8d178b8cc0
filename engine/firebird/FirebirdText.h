#pragma once

#include <QByteArray>
#include <QString>

namespace tfx::firebird {

// The connection character set: text travels between us and the server as Windows-1252.
QString fromConnectionText(const char* bytes, qsizetype size);
// A character the code page cannot hold raises the server's own error for it ("Cannot
// transliterate character between character sets"): a stand-in such as '?' would change what a
// statement means (LIKE '%?%' finds question marks) or what a written row holds.
QByteArray toConnectionText(const QString& text);

} // namespace tfx::firebird
