/*
 * Converts single-byte text to UTF-16 one byte at a time. Bytes from 0x80 to 0x9F are looked up in
 * a 32-entry table; every other byte becomes the code point of the same value, as in Latin-1.
 */
#include "Windows1252.h"

namespace tfx {

namespace {

// 0x80-0x9F, where Windows-1252 differs from Latin-1; unassigned positions stay as they are.
constexpr char16_t kHighControls[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

} // namespace

QString fromWindows1252(const char* text, qsizetype length)
{
    QString result;
    result.reserve(length);
    for (qsizetype i = 0; i < length; ++i) {
        // Cast to unsigned so that a byte of 0x80 or above gives a table index from zero after
        // subtracting 0x80, instead of going negative.
        const auto byte = static_cast<unsigned char>(text[i]);
        result.append(byte >= 0x80 && byte < 0xa0 ? QChar(kHighControls[byte - 0x80])
                                                  : QChar(byte));
    }
    return result;
}

} // namespace tfx
