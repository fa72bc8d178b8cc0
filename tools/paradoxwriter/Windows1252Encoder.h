#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tfx::paradox {

// Text to Windows-1252 bytes, the code page of the tables we write. The five byte values the
// code page leaves undefined stand for the control characters of the same number, as Windows
// reads them. nullopt when a character has no byte.
std::optional<QByteArray> encodeWindows1252(const QString& text);

// Upper-case letter of a Windows-1252 byte, for ordering case-insensitive index keys.
uchar windows1252UpperCase(uchar byte);

} // namespace tfx::paradox
