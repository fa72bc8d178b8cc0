/*
 * Maps between Windows-1252 bytes and UTF-16 characters through one 256-entry table built at
 * compile time from Latin-1 plus the 32 characters of 0x80..0x9F. Decoding looks each byte up in
 * the table, so the text has exactly as many characters as there are bytes. Encoding takes the
 * Latin-1 ranges directly and searches the 32 high characters for the rest.
 */
#include "Windows1252.h"

namespace tfx {

namespace {

// 0x80..0x9F, where the code page differs from Latin-1; the rest of it equals Latin-1.
constexpr char16_t highCharacters[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Built once at compile time: bytes 0x80..0x9F come from highCharacters, and every other byte is
// its own code point, e.g. 0xE9 gives U+00E9.
constexpr std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = b >= 0x80 && b <= 0x9F ? highCharacters[b - 0x80] : char16_t(b);
    return t;
}();

} // namespace

const std::array<char16_t, 256>& windows1252Table()
{
    return table;
}

QChar windows1252Char(uchar byte)
{
    return QChar(table[byte]);
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(table[uchar(bytes[i])]);
    return text;
}

std::optional<uchar> windows1252Byte(QChar character)
{
    const char16_t c = character.unicode();
    // Below 0x80 and in 0xA0..0xFF the character equals its byte. Surrogate halves fall through
    // and find no byte.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return uchar(c);
    // Linear search of the 32 entries, e.g. U+20AC matches at i = 0 and gives 0x80.
    for (int i = 0; i < 32; ++i) {
        if (highCharacters[i] == c)
            return uchar(0x80 + i);
    }
    return std::nullopt;
}

std::optional<QByteArray> toWindows1252(QStringView text)
{
    // One byte per UTF-16 unit. The first character without a byte fails the whole conversion, so
    // no partial result is returned.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto byte = windows1252Byte(text[i]);
        if (!byte)
            return std::nullopt;
        bytes[i] = char(*byte);
    }
    return bytes;
}

} // namespace tfx
