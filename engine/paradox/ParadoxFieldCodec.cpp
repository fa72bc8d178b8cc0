/*
 * Converts Paradox field bytes to and from values: integers and doubles are stored most
 * significant byte first with a sign transform, dates as day numbers counted from 0001-01-01,
 * times and timestamps in milliseconds, BCD as a header byte and 32 packed decimal digits in 17
 * bytes, and alpha text NUL-padded to the field width. Most encodings reserve an all-zero field
 * for null. isKnownType and isValidDescriptor check a type code and its size byte before fixedSize
 * and storedLength give the field's width.
 */
#include "ParadoxFieldCodec.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tfx::paradox {

namespace {

// QDate's Julian day of 0001-01-01 is 1721426; Paradox calls that day 1.
constexpr qint64 julianDayOfDayZero = 1721425;
constexpr qint64 msPerDay = 86400000;
// 32 decimal digits, two per byte, fill the 16 bytes after the BCD header byte.
constexpr int bcdDigits = 32;

// Number text is converted with <charconv>, never printf/strtod: the program runs under the
// user's locale, whose decimal separator may be a comma.
double roundToSignificant15(double v)
{
    char buf[40];
    // Scientific with 14 digits after the point keeps 15 significant digits: 0.30000000000000004
    // prints as 3.00000000000000e-01 and reads back as 0.3.
    const auto printed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double out = v;
    std::from_chars(buf, printed.ptr, out);
    return out;
}

} // namespace

// Each enumerator is listed, so a code byte with no matching PxType returns false instead of being
// used as a type.
bool isKnownType(quint8 code)
{
    switch (PxType(code)) {
    case PxType::Alpha:
    case PxType::Date:
    case PxType::Short:
    case PxType::Long:
    case PxType::Money:
    case PxType::Number:
    case PxType::Logical:
    case PxType::Memo:
    case PxType::Blob:
    case PxType::FmtMemo:
    case PxType::Ole:
    case PxType::Graphic:
    case PxType::Time:
    case PxType::Timestamp:
    case PxType::AutoInc:
    case PxType::BCD:
    case PxType::Bytes:
        return true;
    }
    return false;
}

bool isBlobType(PxType type)
{
    switch (type) {
    case PxType::Memo:
    case PxType::Blob:
    case PxType::FmtMemo:
    case PxType::Ole:
    case PxType::Graphic:
        return true;
    default:
        return false;
    }
}

bool isValidDescriptor(quint8 code, int sizeByte)
{
    // Unknown codes are rejected first, so the switch only sees listed types; fixed-width cases
    // accept exactly the width fixedSize gives.
    if (!isKnownType(code))
        return false;
    switch (PxType(code)) {
    case PxType::Alpha:
    case PxType::Bytes:
        return sizeByte >= 1 && sizeByte <= 255;
    case PxType::Short:
        return sizeByte == 2;
    case PxType::Date:
    case PxType::Long:
    case PxType::Time:
    case PxType::AutoInc:
        return sizeByte == 4;
    case PxType::Money:
    case PxType::Number:
    case PxType::Timestamp:
        return sizeByte == 8;
    case PxType::Logical:
        return sizeByte == 1;
    case PxType::Memo:
        return sizeByte >= 11 && sizeByte <= 255;
    case PxType::Blob:
    case PxType::FmtMemo:
    case PxType::Ole:
    case PxType::Graphic:
        return sizeByte >= 10 && sizeByte <= 255;
    case PxType::BCD:
        return sizeByte >= 0 && sizeByte <= 32;
    }
    return false;
}

int fixedSize(PxType type)
{
    // Zero marks the types whose width comes from the size byte: Alpha, Bytes, BCD and the blob
    // types.
    switch (type) {
    case PxType::Short:
        return 2;
    case PxType::Date:
    case PxType::Long:
    case PxType::Time:
    case PxType::AutoInc:
        return 4;
    case PxType::Money:
    case PxType::Number:
    case PxType::Timestamp:
        return 8;
    case PxType::Logical:
        return 1;
    default:
        return 0;
    }
}

int storedLength(PxType type, int sizeByte)
{
    // Every BCD value takes 17 bytes, one header byte plus 16 of packed digits, whatever its size
    // byte.
    return type == PxType::BCD ? 17 : sizeByte;
}

// An empty range (bytes 0) counts as all zero.
bool isAllZero(const uchar* src, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        if (src[i])
            return false;
    }
    return true;
}

void encodeInteger(uchar* dst, int bytes, qint64 v)
{
    // Adding half the range flips the sign bit: with bytes = 2, 5 becomes 0x8005 and -1 becomes
    // 0x7FFF, so comparing the bytes follows numeric order.
    const quint64 bias = quint64(1) << (bytes * 8 - 1);
    quint64 u = quint64(v) + bias;
    for (int i = bytes - 1; i >= 0; --i) {
        dst[i] = uchar(u);
        u >>= 8;
    }
}

std::optional<qint64> decodeInteger(const uchar* src, int bytes)
{
    quint64 u = 0;
    for (int i = 0; i < bytes; ++i)
        u = (u << 8) | src[i];
    // All zero bytes mean null; otherwise they would decode as the most negative value, -32768 for
    // two bytes.
    if (u == 0)
        return std::nullopt;
    const quint64 bias = quint64(1) << (bytes * 8 - 1);
    return qint64(u - bias);
}

void encodeDouble(uchar* dst, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    // Negative doubles have every bit inverted and positive ones get the sign bit set, so unsigned
    // byte order matches numeric order and even +0.0 (0x80 then zeros) is never all zero.
    if (bits >> 63)
        bits = ~bits;
    else
        bits |= quint64(1) << 63;
    for (int i = 7; i >= 0; --i) {
        dst[i] = uchar(bits);
        bits >>= 8;
    }
}

std::optional<double> decodeDouble(const uchar* src)
{
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | src[i];
    // Undoes encodeDouble: a set top bit marks a positive value, all zeros is null, and anything
    // else was negative and is inverted back.
    if (bits >> 63)
        bits &= ~(quint64(1) << 63);
    else if (bits == 0)
        return std::nullopt;
    else
        bits = ~bits;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

qint32 dateToDayNumber(QDate date)
{
    // 0001-01-02 gives 1721427 - 1721425 = 2; invalid dates and years before 1 give 0, which
    // dayNumberToDate reads as no date.
    if (!date.isValid() || date.year() < 1)
        return 0;
    return qint32(date.toJulianDay() - julianDayOfDayZero);
}

QDate dayNumberToDate(qint32 day)
{
    if (day <= 0)
        return {};
    const QDate d = QDate::fromJulianDay(day + julianDayOfDayZero);
    // Days past year 9999 read as no date.
    return d.year() <= 9999 ? d : QDate();
}

qint32 timeToMilliseconds(QTime time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

QTime millisecondsToTime(qint32 ms)
{
    // Only values within one day are times; anything else reads as no time.
    if (ms < 0 || ms >= msPerDay)
        return {};
    return QTime::fromMSecsSinceStartOfDay(ms);
}

double dateTimeToTimestamp(const QDateTime& dt)
{
    const qint32 day = dateToDayNumber(dt.date());
    // A null or invalid date stores 0, whatever the time.
    if (day == 0)
        return 0;
    // 0001-01-01 at 00:00:01 is 1 * 86400000 + 1000 = 86401000.
    return double(day) * double(msPerDay) + double(timeToMilliseconds(dt.time()));
}

QDateTime timestampToDateTime(double ms)
{
    // Values below one day's milliseconds fall on day 0 or earlier and read as null, as do
    // non-finite values and those past the upper bound.
    if (!std::isfinite(ms) || ms < double(msPerDay) || ms >= 3652060.0 * msPerDay)
        return {};
    // Rounded to the nearest millisecond, then split by msPerDay into day number and time of day.
    const qint64 total = qint64(std::llround(ms));
    const QDate date = dayNumberToDate(qint32(total / msPerDay));
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(total % msPerDay)));
}

// 0x81 is true, 0x80 false and 0 null; decodeLogical reads any other byte as null too.
void encodeLogical(uchar* dst, std::optional<bool> v)
{
    *dst = !v ? 0x00 : (*v ? 0x81 : 0x80);
}

std::optional<bool> decodeLogical(const uchar* src)
{
    if (*src == 0x80)
        return false;
    if (*src == 0x81)
        return true;
    return std::nullopt;
}

bool encodeBcd(uchar* dst, double v, int decimals)
{
    // Zeroing first means a rejected value leaves a header byte of 0, which decodeBcd reads as
    // null.
    std::memset(dst, 0, 17);
    if (!std::isfinite(v) || decimals < 0 || decimals > bcdDigits)
        return false;
    // -0.0 is stored as positive zero.
    const bool negative = std::signbit(v) && v != 0;
    const double a = std::fabs(v);

    // Digits of `a` with their decimal exponents: rounded to `decimals`, then to 15 significant.
    char buf[400];
    // Fixed notation rounds to `decimals` places; the buffer fits the largest double's 309 integer
    // digits plus 32 decimals.
    const auto fixed =
        std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::fixed, decimals);
    if (fixed.ec != std::errc())
        return false;
    *fixed.ptr = 0;
    // sig counts digits from the first nonzero one on, fraction digits included: 12.50 gives 4,
    // 0.05 gives 1.
    int sig = 0;
    bool seenNonZero = false;
    for (const char* p = buf; *p; ++p) {
        if (*p >= '1' && *p <= '9')
            seenNonZero = true;
        if (seenNonZero && *p >= '0' && *p <= '9')
            ++sig;
    }
    uchar nibbles[bcdDigits] = {};
    const int integerDigits = bcdDigits - decimals;
    // Puts the digit of 10^exponent at its nibble, integer positions first: with decimals = 2 the
    // units digit lands at index 29. An index below 0 means too many integer digits and fails the
    // encode; an index past 31 is dropped.
    auto place = [&](int exponent, int digit) {
        const int index = integerDigits - 1 - exponent;
        if (index < 0)
            return false;
        if (index < bcdDigits)
            nibbles[index] = uchar(digit);
        return true;
    };
    // Up to 15 significant digits are copied from the fixed text, so 12.50 places 1, 2, 5, 0 at
    // indexes 28 to 31; zero integer digits are skipped since the nibbles start at zero.
    if (sig <= 15) {
        const char* dot = std::strchr(buf, '.');
        const int intLen = dot ? int(dot - buf) : int(std::strlen(buf));
        for (int i = 0; i < intLen; ++i) {
            if (buf[i] != '0' && !place(intLen - 1 - i, buf[i] - '0'))
                return false;
        }
        if (dot) {
            for (int i = 1; dot[i]; ++i)
                place(-i, dot[i] - '0');
        }
    } else {
        // Longer digit strings are reformatted with 15 significant digits; the digit k places
        // after the leading one has exponent e - k, and zeros still advance k.
        const auto sci =
            std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14);
        *sci.ptr = 0;
        const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
        int k = 0;
        for (const char* p = buf; *p && *p != 'e'; ++p) {
            if (*p < '0' || *p > '9')
                continue;
            if (*p != '0' && !place(exponent - k, *p - '0'))
                return false;
            ++k;
        }
    }
    // 0x80 for a non-negative value, 0x40 always and decimals in the low six bits, so 12.50 with 2
    // decimals gives 0xC2; a negative value also has each digit byte inverted.
    dst[0] = uchar((negative ? 0x00 : 0x80) | 0x40 | decimals);
    for (int i = 0; i < 16; ++i) {
        uchar b = uchar((nibbles[2 * i] << 4) | nibbles[2 * i + 1]);
        dst[1 + i] = negative ? uchar(~b) : b;
    }
    return true;
}

std::optional<double> decodeBcd(const uchar* src, int decimals)
{
    // A zero header is null, and so is one that lacks 0x40 or whose low six bits differ from the
    // field's decimals.
    if (src[0] == 0 || (src[0] & 0x3F) != decimals || !(src[0] & 0x40) || decimals > bcdDigits)
        return std::nullopt;
    // A clear top bit marks a negative value, whose nibbles were stored inverted, as 15 minus the
    // digit.
    const bool negative = !(src[0] & 0x80);
    char buf[bcdDigits + 4];
    int n = 0;
    if (negative)
        buf[n++] = '-';
    // The point goes before digit index 32 - decimals; with decimals 0 the loop never reaches it
    // and no point is written.
    const int integerDigits = bcdDigits - decimals;
    bool damaged = false;
    for (int i = 0; i < bcdDigits; ++i) {
        uchar nib = (i % 2 == 0) ? (src[1 + i / 2] >> 4) : (src[1 + i / 2] & 0x0F);
        if (negative)
            nib = 15 - nib;
        // Digits from a nibble above 9 on are noise left by a writer converting from a double.
        damaged = damaged || nib > 9;
        if (i == integerDigits)
            buf[n++] = '.';
        buf[n++] = damaged ? '0' : char('0' + nib);
    }
    double v = 0;
    std::from_chars(buf, buf + n, v);
    // Zero, negative zero included, comes back as +0.0; other values are rounded to 15 significant
    // digits.
    return v == 0 ? 0.0 : roundToSignificant15(v);
}

QByteArray decodeAlpha(const uchar* src, int width)
{
    // Text ends at the first NUL, or fills the whole width when there is none.
    const void* end = std::memchr(src, 0, size_t(width));
    const int len = end ? int(static_cast<const uchar*>(end) - src) : width;
    return QByteArray(reinterpret_cast<const char*>(src), len);
}

bool encodeAlpha(uchar* dst, int width, const QByteArray& text)
{
    // Text with a NUL is refused because decodeAlpha would stop there; text exactly as wide as the
    // field is stored without a terminator, shorter text is zero-padded.
    if (text.size() > width || text.contains('\0'))
        return false;
    std::memset(dst, 0, size_t(width));
    std::memcpy(dst, text.constData(), size_t(text.size()));
    return true;
}

} // namespace tfx::paradox
