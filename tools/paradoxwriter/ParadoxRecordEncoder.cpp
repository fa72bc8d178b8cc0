#include "ParadoxRecordEncoder.h"

#include "Exception.h"

#include <QSet>
#include <cmath>
#include <cstring>

namespace tfx::paradox {

namespace {

constexpr int maxFieldNameLength = 25;

QString codePageName(const TextCodec& codec)
{
    return codec.codePage() == 1252 ? QStringLiteral("Windows-1252")
                                    : QStringLiteral("code page %1").arg(codec.codePage());
}

QString typeLetter(PxType type)
{
    switch (type) {
    case PxType::Alpha:
        return QStringLiteral("A");
    case PxType::Date:
        return QStringLiteral("D");
    case PxType::Short:
        return QStringLiteral("S");
    case PxType::Long:
        return QStringLiteral("I");
    case PxType::Money:
        return QStringLiteral("$");
    case PxType::Number:
        return QStringLiteral("N");
    case PxType::Logical:
        return QStringLiteral("L");
    case PxType::Memo:
        return QStringLiteral("M");
    case PxType::Blob:
        return QStringLiteral("B");
    case PxType::FmtMemo:
        return QStringLiteral("F");
    case PxType::Ole:
        return QStringLiteral("O");
    case PxType::Graphic:
        return QStringLiteral("G");
    case PxType::Time:
        return QStringLiteral("T");
    case PxType::Timestamp:
        return QStringLiteral("@");
    case PxType::AutoInc:
        return QStringLiteral("+");
    case PxType::BCD:
        return QStringLiteral("#");
    case PxType::Bytes:
        return QStringLiteral("Y");
    }
    return QStringLiteral("?");
}

int fixedSize(PxType type)
{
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

bool typeExistsIn(PxType type, ParadoxFileVersion version)
{
    switch (type) {
    case PxType::Alpha:
    case PxType::Date:
    case PxType::Short:
    case PxType::Money:
    case PxType::Number:
        return true;
    case PxType::Memo:
    case PxType::Blob:
    case PxType::FmtMemo:
    case PxType::Ole:
    case PxType::Graphic:
        return version >= ParadoxFileVersion::Paradox4;
    default:
        return version >= ParadoxFileVersion::Paradox5;
    }
}

[[noreturn]] void fail(const QString& message)
{
    throw Exception(message);
}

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

} // namespace

ParadoxRecordEncoder::ParadoxRecordEncoder(QList<ParadoxFieldDef> fields,
                                           ParadoxFileVersion version, int codePage)
    : m_fields(std::move(fields)), m_codec(TextCodec::forCodePage(codePage))
{
    if (m_codec.codePage() != codePage)
        fail(QStringLiteral("Code page %1 is not one a table can be written in").arg(codePage));
    if (m_fields.isEmpty() || m_fields.size() > 255)
        fail(QStringLiteral("A table has 1 to 255 fields, not %1").arg(m_fields.size()));
    QSet<QString> seen;
    for (ParadoxFieldDef& f : m_fields) {
        if (f.name.isEmpty() || f.name.size() > maxFieldNameLength)
            fail(QStringLiteral("Field name '%1' must have 1 to %2 characters")
                     .arg(f.name)
                     .arg(maxFieldNameLength));
        const auto encoded = m_codec.fromUnicode(f.name);
        if (!encoded || encoded->contains('\0'))
            fail(QStringLiteral("Field name '%1' is not %2 text")
                     .arg(f.name, codePageName(m_codec)));
        if (seen.contains(f.name.toUpper()))
            fail(QStringLiteral("Field name '%1' appears twice").arg(f.name));
        seen.insert(f.name.toUpper());
        if (!isKnownType(quint8(f.type)))
            fail(QStringLiteral("Field '%1' has an unknown type").arg(f.name));
        if (!typeExistsIn(f.type, version))
            fail(QStringLiteral("Field '%1': type %2 does not exist in file version 0x%3")
                     .arg(f.name, typeLetter(f.type))
                     .arg(quint8(version), 2, 16, QLatin1Char('0')));
        if (const int fixed = fixedSize(f.type)) {
            if (f.size == 0)
                f.size = fixed;
        }
        if (!isValidDescriptor(quint8(f.type), f.size))
            fail(QStringLiteral("Field '%1': size %2 is not valid for type %3")
                     .arg(f.name)
                     .arg(f.size)
                     .arg(typeLetter(f.type)));
        m_encodedNames.append(*encoded);
        m_offsets.append(m_recordSize);
        m_recordSize += storedLength(f.type, f.size);
    }
}

int ParadoxRecordEncoder::fieldLength(int field) const
{
    return storedLength(m_fields[field].type, m_fields[field].size);
}

int ParadoxRecordEncoder::indexOf(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void ParadoxRecordEncoder::encode(const QVariantList& values, uchar* dst, qint64 row,
                                  quint32& autoInc) const
{
    if (values.size() != m_fields.size())
        fail(QStringLiteral("Row %1 has %2 values for %3 fields")
                 .arg(row + 1)
                 .arg(values.size())
                 .arg(m_fields.size()));
    for (int i = 0; i < m_fields.size(); ++i) {
        try {
            encodeField(i, values[i], dst + m_offsets[i], autoInc);
        } catch (const Exception& e) {
            fail(QStringLiteral("Row %1, field '%2': %3")
                     .arg(row + 1)
                     .arg(m_fields[i].name, e.message()));
        }
    }
}

void ParadoxRecordEncoder::encodeField(int field, const QVariant& value, uchar* dst,
                                       quint32& autoInc) const
{
    const ParadoxFieldDef& f = m_fields[field];
    const int length = fieldLength(field);
    const bool isNull = value.isNull() || !value.isValid();
    if (isNull && f.type != PxType::AutoInc) {
        std::memset(dst, 0, size_t(length));
        return;
    }
    auto wrongType = [&]() {
        fail(QStringLiteral("a %1 value does not fit a field of type %2")
                 .arg(QString::fromLatin1(value.typeName()), typeLetter(f.type)));
    };
    auto integer = [&](qint64 min, qint64 max) -> qint64 {
        if (!isIntegral(value))
            wrongType();
        const qint64 v = value.toLongLong();
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(max))
            fail(QStringLiteral("%1 is out of range").arg(value.toULongLong()));
        if (v < min || v > max)
            fail(QStringLiteral("%1 is out of range %2..%3").arg(v).arg(min).arg(max));
        return v;
    };
    auto text = [&]() -> QByteArray {
        if (value.typeId() != QMetaType::QString)
            wrongType();
        const auto bytes = m_codec.fromUnicode(value.toString());
        if (!bytes)
            fail(QStringLiteral("'%1' has characters outside %2")
                     .arg(value.toString(), codePageName(m_codec)));
        if (bytes->contains('\0'))
            fail(QStringLiteral("text contains a NUL character"));
        return *bytes;
    };

    switch (f.type) {
    case PxType::Alpha: {
        const QByteArray bytes = text();
        if (!encodeAlpha(dst, length, bytes))
            fail(QStringLiteral("text of %1 bytes does not fit in A%2")
                     .arg(bytes.size())
                     .arg(length));
        return;
    }
    case PxType::Short:
        encodeInteger(dst, 2, integer(-32767, 32767));
        return;
    case PxType::Long:
        encodeInteger(dst, 4, integer(-2147483647, 2147483647));
        return;
    case PxType::AutoInc: {
        if (isNull) {
            if (autoInc == 2147483647u)
                fail(QStringLiteral("no AutoInc number is left"));
            encodeInteger(dst, 4, ++autoInc);
            return;
        }
        const qint64 v = integer(1, 2147483647);
        autoInc = qMax(autoInc, quint32(v));
        encodeInteger(dst, 4, v);
        return;
    }
    case PxType::Money:
    case PxType::Number: {
        if (!isNumeric(value))
            wrongType();
        const double v = value.toDouble();
        if (!std::isfinite(v))
            fail(QStringLiteral("%1 is not a finite number").arg(v));
        encodeDouble(dst, v);
        return;
    }
    case PxType::Date: {
        if (value.typeId() != QMetaType::QDate)
            wrongType();
        const QDate d = value.toDate();
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            fail(QStringLiteral("the date is outside the years 1 to 9999"));
        encodeInteger(dst, 4, dateToDayNumber(d));
        return;
    }
    case PxType::Time: {
        if (value.typeId() != QMetaType::QTime || !value.toTime().isValid())
            wrongType();
        encodeInteger(dst, 4, timeToMilliseconds(value.toTime()));
        return;
    }
    case PxType::Timestamp: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else
            wrongType();
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
            fail(QStringLiteral("the timestamp is outside the years 1 to 9999"));
        encodeDouble(dst, dateTimeToTimestamp(dt));
        return;
    }
    case PxType::Logical:
        if (value.typeId() != QMetaType::Bool)
            wrongType();
        encodeLogical(dst, value.toBool());
        return;
    case PxType::BCD: {
        if (!isNumeric(value))
            wrongType();
        if (!encodeBcd(dst, value.toDouble(), f.size))
            fail(QStringLiteral("%1 does not fit a BCD field with %2 decimals")
                     .arg(value.toDouble())
                     .arg(f.size));
        return;
    }
    case PxType::Bytes: {
        if (value.typeId() != QMetaType::QByteArray)
            wrongType();
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() > length)
            fail(QStringLiteral("%1 bytes do not fit in Y%2").arg(bytes.size()).arg(length));
        std::memset(dst, 0, size_t(length));
        std::memcpy(dst, bytes.constData(), size_t(bytes.size()));
        return;
    }
    case PxType::Memo:
    case PxType::Blob:
    case PxType::FmtMemo:
    case PxType::Ole:
    case PxType::Graphic: {
        QByteArray bytes;
        if (f.type == PxType::Memo && value.typeId() == QMetaType::QString)
            bytes = text();
        else if (value.typeId() == QMetaType::QByteArray)
            bytes = value.toByteArray();
        else
            wrongType();
        // Values live in the leader only: we write no .MB file.
        const int leader = length - 10;
        if (bytes.size() > leader)
            fail(QStringLiteral("%1 bytes do not fit in the %2-byte leader (no .MB file is "
                                "written)")
                     .arg(bytes.size())
                     .arg(leader));
        std::memset(dst, 0, size_t(length));
        std::memcpy(dst, bytes.constData(), size_t(bytes.size()));
        const quint32 size = quint32(bytes.size());
        uchar* tail = dst + leader;
        for (int i = 0; i < 4; ++i)
            tail[4 + i] = uchar(size >> (8 * i)); // little-endian length; locator 0, mod 0
        return;
    }
    }
    wrongType();
}

} // namespace tfx::paradox
