/*
 * Maps UTF-16 text to Windows-1252 one code unit at a time, and upper-cases single bytes for key
 * ordering. byteOf passes 0x00..0x7F and 0xA0..0xFF through unchanged and looks the rest up in the
 * table, so U+20AC at index 0 becomes 0x80. encodeWindows1252 returns nullopt at the first unit
 * with no byte, surrogates included.
 */
#include "Windows1252Encoder.h"

#include <array>

namespace tfx::paradox {

namespace {

// Unicode of bytes 0x80..0x9F; undefined bytes keep their own number.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<uchar> byteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return uchar(c);
    for (int i = 0; i < int(highControls.size()); ++i) {
        if (highControls[i] == c)
            return uchar(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> encodeWindows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const auto b = byteOf(ch.unicode());
        if (!b)
            return std::nullopt;
        out.append(char(*b));
    }
    return out;
}

uchar windows1252UpperCase(uchar byte)
{
    if (byte >= 'a' && byte <= 'z')
        return uchar(byte - 0x20);
    if (byte == 0x9A || byte == 0x9C || byte == 0x9E) // š œ ž
        return uchar(byte - 0x10);
    if (byte == 0xFF) // ÿ
        return 0x9F;
    // Accented lower-case letters sit 0x20 above their capitals; 0xF7 is skipped because it is not
    // a letter.
    if (byte >= 0xE0 && byte != 0xF7)
        return uchar(byte - 0x20);
    return byte;
}

} // namespace tfx::paradox
