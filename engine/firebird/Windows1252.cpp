/*
 * Converts between QString and Windows-1252 at one UTF-16 unit per byte. Bytes 0x80 to 0x9F go
 * through kHigh, where entry i belongs to byte 0x80 + i, and every other byte is the character of
 * the same number. When the reverse search finds a character nowhere, it raises a transliteration
 * error through a status vector.
 */
#include "Windows1252.h"

#include "FirebirdStatus.h"

namespace tfx::firebird {

namespace {

// 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char toByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // A linear search over the 32 entries, where the first match gives byte 0x80 + i.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return char(0x80 + i);
    }
    FirebirdStatus status;
    ISC_STATUS* v = status.vector();
    v[0] = isc_arg_gds;
    v[1] = isc_arith_except;
    v[2] = isc_arg_gds;
    v[3] = isc_transliteration_failed;
    v[4] = isc_arg_end;
    status.raise();
}

} // namespace

QString fromWindows1252(const char* bytes, qsizetype size)
{
    // One character per byte, so the result has exactly size characters; toWindows1252 likewise
    // gives one byte per UTF-16 unit.
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray toWindows1252(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = toByte(text[i].unicode());
    return bytes;
}

} // namespace tfx::firebird
