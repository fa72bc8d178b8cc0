#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace tfx::paradox {

// Field type codes of the descriptors of a Paradox table.
enum class PxType : quint8
{
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FmtMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    BCD = 0x17,
    Bytes = 0x18,
};

// Values inside records are big-endian with the sign bit inverted, so that a byte-wise
// comparison orders them; all-zero bytes are NULL (std::nullopt here).

bool isKnownType(quint8 code);
// Memo, BLOB, formatted memo, OLE and graphic: a leader plus a 10-byte .MB locator.
bool isBlobType(PxType type);
// Whether `sizeByte` is a valid descriptor size for a known type.
bool isValidDescriptor(quint8 code, int sizeByte);
// The descriptor size of the types whose size is fixed; 0 for the others.
int fixedSize(PxType type);
// Bytes the field occupies in a record: the descriptor size, except BCD (always 17).
int storedLength(PxType type, int sizeByte);

bool isAllZero(const uchar* src, int bytes);

// Short (2), Long/AutoInc/Date/Time (4). The most negative value cannot be stored (it is NULL).
void encodeInteger(uchar* dst, int bytes, qint64 v);
std::optional<qint64> decodeInteger(const uchar* src, int bytes);

// Number, Money, and the milliseconds of a Timestamp: 8 bytes. 0.0 is distinct from NULL.
void encodeDouble(uchar* dst, double v);
std::optional<double> decodeDouble(const uchar* src);

// Date: day 1 = 0001-01-01, proleptic Gregorian. An invalid date gives 0 (NULL).
qint32 dateToDayNumber(QDate date);
QDate dayNumberToDate(qint32 day); // invalid QDate for 0, negatives, or years past 9999

// Time: milliseconds since midnight.
qint32 timeToMilliseconds(QTime time);
QTime millisecondsToTime(qint32 ms); // invalid QTime outside one day

// Timestamp: day number × 86 400 000 + milliseconds of the day, taken as wall-clock time.
double dateTimeToTimestamp(const QDateTime& dt);
QDateTime timestampToDateTime(double ms); // invalid QDateTime when out of range

// Logical: 0x80 false, 0x81 true, 0x00 NULL. Any other byte is invalid and reads as NULL.
void encodeLogical(uchar* dst, std::optional<bool> v);
std::optional<bool> decodeLogical(const uchar* src);

// BCD: 17 bytes, sign/decimals byte then 32 digit nibbles; `decimals` is the descriptor size.
// Encoding keeps 15 significant digits and writes clean digits; returns false (and writes
// NULL) when the value does not fit or is not finite. Decoding stops at the first nibble above
// 9 and rounds to 15 significant digits; a NULL, or a sign byte disagreeing with `decimals`,
// reads as nullopt.
bool encodeBcd(uchar* dst, double v, int decimals);
std::optional<double> decodeBcd(const uchar* src, int decimals);

// Alpha: the bytes before the first 00 within the width. Encoding zero-fills the width and
// returns false (writing nothing) when `text` is longer than `width` bytes or contains a 00.
QByteArray decodeAlpha(const uchar* src, int width);
bool encodeAlpha(uchar* dst, int width, const QByteArray& text);

} // namespace tfx::paradox
