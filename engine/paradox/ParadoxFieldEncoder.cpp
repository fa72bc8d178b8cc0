/*
 * Turns one QVariant into the stored bytes of one record field. encodeFieldValue builds a
 * short-lived Encoder over the caller's value, codec and destination, and encode() zero-fills the
 * field, then hands it to one method per kind of field type. Each method checks the value under
 * the Exact or Converted rules and writes it through the functions of ParadoxFieldCodec.h. The
 * first failed check sets the returned status, and any byte not written stays zero.
 */
#include "ParadoxFieldEncoder.h"

#include <QDateTime>
#include <cmath>
#include <cstring>

namespace tfx::paradox {

namespace {

using Status = FieldEncodeStatus;

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNumeric(const QVariant& v)
{
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool inYears(QDate date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

// One field's encoding; `exact` is `match == ValueMatch::Exact`.
class Encoder
{
public:
    // Holds the value and codec by reference, so an Encoder must not outlive its arguments;
    // encodeFieldValue uses it only as a temporary.
    Encoder(PxType type, int sizeByte, const QVariant& value, const TextCodec& codec, bool exact,
            uchar* dst)
        : m_type(type), m_sizeByte(sizeByte), m_length(storedLength(type, sizeByte)),
          m_value(value), m_codec(codec), m_exact(exact), m_dst(dst)
    {}

    FieldEncodeResult encode()
    {
        // Zero-filling first makes a null or invalid value read as NULL. Alpha, Bytes and BLOB
        // values, which copy fewer bytes than the width, also rely on this zero padding.
        std::memset(m_dst, 0, size_t(m_length));
        if (m_value.isNull() || !m_value.isValid())
            return {};
        // BLOB-like types are taken before the switch because the switch has no case for them; its
        // default would answer WrongType.
        if (isBlobType(m_type))
            return blob();
        switch (m_type) {
        case PxType::Alpha:
            return alpha();
        case PxType::Short:
        case PxType::Long:
        case PxType::AutoInc:
            return integer();
        case PxType::Money:
        case PxType::Number:
            return number();
        case PxType::BCD:
            return bcd();
        case PxType::Date:
            return date();
        case PxType::Time:
            return time();
        case PxType::Timestamp:
            return timestamp();
        case PxType::Logical:
            return logical();
        case PxType::Bytes:
            return bytes();
        default:
            return {Status::WrongType};
        }
    }

private:
    // The bytes of text in the table's code page; nullopt with `status` set when it has none.
    std::optional<QByteArray> text(FieldEncodeResult& status) const
    {
        // Under Exact only a QString counts as text. Under Converted, whatever toString gives is
        // used.
        if (m_exact && m_value.typeId() != QMetaType::QString) {
            status = {Status::WrongType};
            return std::nullopt;
        }
        const auto bytes = m_codec.fromUnicode(m_value.toString());
        if (!bytes) {
            status = {Status::NotInCodePage};
            return std::nullopt;
        }
        if (m_exact && bytes->contains('\0')) {
            status = {Status::ContainsNul};
            return std::nullopt;
        }
        return bytes;
    }

    FieldEncodeResult alpha()
    {
        FieldEncodeResult failure;
        const auto bytes = text(failure);
        if (!bytes)
            return failure;
        if (m_exact) {
            // A 00 byte was already refused by text(), so a false result here can only mean the
            // text is too long. For example, 12 bytes in a 10-byte field gives TooLong with bytes
            // 12.
            if (!encodeAlpha(m_dst, m_length, *bytes))
                return {Status::TooLong, bytes->size()};
            return {};
        }
        // Cut to the width in bytes; the rest stays zero.
        const QByteArray cut = bytes->left(m_length);
        std::memcpy(m_dst, cut.constData(), size_t(cut.size()));
        return {};
    }

    FieldEncodeResult integer()
    {
        const IntegerRange range = integerRange(m_type);
        bool ok = true;
        // Under Converted, anything toLongLong accepts is taken, so the text "12" becomes 12.
        if (m_exact && !isIntegral(m_value))
            return {Status::WrongType};
        const qint64 v = m_value.toLongLong(&ok);
        if (!ok)
            return {Status::WrongType};
        // A ULongLong is compared as unsigned against the maximum, so a value too large for the
        // field is refused whatever toLongLong makes of it.
        if (m_value.typeId() == QMetaType::ULongLong && m_value.toULongLong() > quint64(range.max))
            return {Status::OutOfRange};
        // For example, 40000 or -32768 in a Short is OutOfRange; -32768 is left out of the range
        // because it encodes as NULL.
        if (v < range.min || v > range.max)
            return {Status::OutOfRange};
        encodeInteger(m_dst, m_length, v);
        return {};
    }

    // The value as a double, or nullopt when it is not a number.
    std::optional<double> real() const
    {
        if (m_exact && !isNumeric(m_value))
            return std::nullopt;
        bool ok = true;
        const double v = m_value.toDouble(&ok);
        return ok ? std::optional(v) : std::nullopt;
    }

    FieldEncodeResult number()
    {
        const auto v = real();
        if (!v)
            return {Status::WrongType};
        // Infinities and NaN cannot be stored. 0.0 is accepted, since it encodes differently from
        // NULL.
        if (!std::isfinite(*v))
            return {Status::OutOfRange};
        encodeDouble(m_dst, *v);
        return {};
    }

    FieldEncodeResult bcd()
    {
        const auto v = real();
        if (!v)
            return {Status::WrongType};
        // For BCD the descriptor size is the number of decimals. encodeBcd has already written
        // NULL when it returns false.
        if (!encodeBcd(m_dst, *v, m_sizeByte))
            return {Status::OutOfRange};
        return {};
    }

    FieldEncodeResult date()
    {
        if (m_exact && m_value.typeId() != QMetaType::QDate)
            return {Status::WrongType};
        const QDate d = m_value.toDate();
        // Under Exact the year must lie within 1 to 9999. Under Converted a positive day number is
        // enough, and an invalid date fails here because it gives 0.
        if (m_exact ? !inYears(d) : dateToDayNumber(d) <= 0)
            return {Status::OutOfRange};
        encodeInteger(m_dst, 4, dateToDayNumber(d));
        return {};
    }

    FieldEncodeResult time()
    {
        if (m_exact && m_value.typeId() != QMetaType::QTime)
            return {Status::WrongType};
        const QTime t = m_value.toTime();
        if (!t.isValid())
            return {m_exact ? Status::WrongType : Status::OutOfRange};
        encodeInteger(m_dst, 4, timeToMilliseconds(t));
        return {};
    }

    FieldEncodeResult timestamp()
    {
        QDateTime dt;
        // Exact accepts a QDateTime, or a QDate taken at the start of its day. Converted accepts
        // whatever toDateTime gives.
        if (!m_exact)
            dt = m_value.toDateTime();
        else if (m_value.typeId() == QMetaType::QDateTime)
            dt = m_value.toDateTime();
        else if (m_value.typeId() == QMetaType::QDate)
            dt = m_value.toDate().startOfDay();
        else
            return {Status::WrongType};
        if (m_exact && (!dt.isValid() || !inYears(dt.date())))
            return {Status::OutOfRange};
        const double ms = dateTimeToTimestamp(dt);
        // Day numbers start at 1, so only a positive millisecond count is a storable timestamp.
        if (ms <= 0)
            return {Status::OutOfRange};
        encodeDouble(m_dst, ms);
        return {};
    }

    FieldEncodeResult logical()
    {
        bool truth;
        // Exact needs a Bool. Converted takes a string only if it is exactly "T" or "F",
        // case-sensitive, and takes any other type through toBool.
        if (m_exact) {
            if (m_value.typeId() != QMetaType::Bool)
                return {Status::WrongType};
            truth = m_value.toBool();
        } else if (m_value.typeId() == QMetaType::QString) {
            // Paradox shows a logical value as T or F.
            const QString s = m_value.toString();
            if (s != QLatin1String("T") && s != QLatin1String("F"))
                return {Status::WrongType};
            truth = s == QLatin1String("T");
        } else {
            truth = m_value.toBool();
        }
        encodeLogical(m_dst, truth);
        return {};
    }

    FieldEncodeResult bytes()
    {
        if (m_exact && m_value.typeId() != QMetaType::QByteArray)
            return {Status::WrongType};
        QByteArray b = m_value.toByteArray();
        // Exact refuses bytes wider than the field. Converted cuts them to the width, and the
        // remaining bytes stay zero.
        if (m_exact && b.size() > m_length)
            return {Status::TooLong, b.size()};
        b.truncate(m_length);
        std::memcpy(m_dst, b.constData(), size_t(b.size()));
        return {};
    }

    FieldEncodeResult blob()
    {
        QByteArray b;
        // Only a Memo accepts a QString, and it is encoded through text(). Every other BLOB type
        // needs a QByteArray.
        if (m_type == PxType::Memo && m_value.typeId() == QMetaType::QString) {
            FieldEncodeResult failure;
            const auto encoded = text(failure);
            if (!encoded)
                return failure;
            b = *encoded;
        } else if (m_value.typeId() == QMetaType::QByteArray) {
            b = m_value.toByteArray();
        } else {
            return {Status::WrongType};
        }
        // The last 10 bytes of the stored length are the .MB locator, so the value must fit in
        // what comes before them. For example, a stored length of 20 leaves a 10-byte leader.
        const int leader = m_length - 10;
        if (b.size() > leader)
            return {Status::TooLong, b.size()};
        std::memcpy(m_dst, b.constData(), size_t(b.size()));
        const quint32 size = quint32(b.size());
        uchar* tail = m_dst + leader;
        // Locator bytes 4 to 7 take the length. For example, 300 bytes gives 2C 01 00 00, while
        // bytes 0 to 3 and 8 to 9 stay zero from the earlier memset.
        for (int i = 0; i < 4; ++i)
            tail[4 + i] = uchar(size >> (8 * i)); // little-endian length; locator 0, mod 0
        return {};
    }

    PxType m_type;
    int m_sizeByte;
    int m_length;
    const QVariant& m_value;
    const TextCodec& m_codec;
    bool m_exact;
    uchar* m_dst;
};

} // namespace

// Every type other than Short and AutoInc gets the Long range, including types that are not
// integers.
IntegerRange integerRange(PxType type)
{
    switch (type) {
    case PxType::Short:
        return {-32767, 32767};
    case PxType::AutoInc:
        return {1, 2147483647};
    default:
        return {-2147483647, 2147483647};
    }
}

FieldEncodeResult encodeFieldValue(PxType type, int sizeByte, const QVariant& value,
                                   const TextCodec& codec, ValueMatch match, uchar* dst)
{
    return Encoder(type, sizeByte, value, codec, match == ValueMatch::Exact, dst).encode();
}

} // namespace tfx::paradox
