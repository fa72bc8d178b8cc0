#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace tfx {

// Windows-1252, the code page of the shops' files, tables and database connections. The five
// bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control
// characters of the same number, as Windows reads them, so every byte has a character and
// every such character its byte.

// The character of each byte.
const std::array<char16_t, 256>& windows1252Table();

QChar windows1252Char(uchar byte);
QString fromWindows1252(QByteArrayView bytes);

// The byte of a character, or nullopt when the code page has none for it.
std::optional<uchar> windows1252Byte(QChar character);
// Text as bytes, or nullopt when a character has no byte.
std::optional<QByteArray> toWindows1252(QStringView text);

} // namespace tfx
