/*
 * Builds and checks a table's record layout from a field list, then encodes rows of values into
 * that layout. The constructor validates the code page, the field count, each name (length,
 * code-page text, case-insensitive uniqueness) and each type against the file version. It fills in
 * fixed sizes, and stores each field's encoded name and offset, summing the stored lengths into
 * the record size. encode walks the fields at those offsets through encodeField. encodeField
 * numbers null AutoInc values, encodes with exact matching and turns failures into messages, which
 * encode prefixes with the 1-based row and the field name.
 */
#include "ParadoxRecordEncoder.h"

#include "Exception.h"

#include <QSet>

namespace tfx::paradox {

namespace {

// Counts QString characters, not encoded bytes.
constexpr int maxFieldNameLength = 25;

QString codePageName(const TextCodec& codec)
{
    return codec.codePage() == 1252 ? QStringLiteral("Windows-1252")
                                    : QStringLiteral("code page %1").arg(codec.codePage());
}

// One-letter type codes, used only in messages. An enum value outside the switch gives "?".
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

// The five base types exist in every version and the blob types from Paradox4 on. Every other
// type, including Long, Logical, Time, Timestamp, AutoInc, BCD and Bytes, needs Paradox5.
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

} // namespace

ParadoxRecordEncoder::ParadoxRecordEncoder(QList<ParadoxFieldDef> fields,
                                           ParadoxFileVersion version, int codePage)
    : m_fields(std::move(fields)), m_codec(TextCodec::forCodePage(codePage))
{
    // An unsupported page shows up as a codec that reports a different page than the one asked
    // for.
    if (m_codec.codePage() != codePage)
        fail(QStringLiteral("Code page %1 is not one a table can be written in").arg(codePage));
    if (m_fields.isEmpty() || m_fields.size() > 255)
        fail(QStringLiteral("A table has 1 to 255 fields, not %1").arg(m_fields.size()));
    QSet<QString> seen;
    // Taken by reference because a fixed-size type with size 0 is filled in below.
    for (ParadoxFieldDef& f : m_fields) {
        if (f.name.isEmpty() || f.name.size() > maxFieldNameLength)
            fail(QStringLiteral("Field name '%1' must have 1 to %2 characters")
                     .arg(f.name)
                     .arg(maxFieldNameLength));
        const auto encoded = m_codec.fromUnicode(f.name);
        // The name must be representable in the codec and contain no NUL byte once encoded.
        if (!encoded || encoded->contains('\0'))
            fail(QStringLiteral("Field name '%1' is not %2 text")
                     .arg(f.name, codePageName(m_codec)));
        // Compared upper-cased, so "Qty" and "QTY" clash, in line with the case-insensitive lookup
        // in indexOf.
        if (seen.contains(f.name.toUpper()))
            fail(QStringLiteral("Field name '%1' appears twice").arg(f.name));
        seen.insert(f.name.toUpper());
        if (!isKnownType(quint8(f.type)))
            fail(QStringLiteral("Field '%1' has an unknown type").arg(f.name));
        if (!typeExistsIn(f.type, version))
            fail(QStringLiteral("Field '%1': type %2 does not exist in file version 0x%3")
                     .arg(f.name, typeLetter(f.type))
                     .arg(quint8(version), 2, 16, QLatin1Char('0')));
        // Only a size of 0 is replaced. A nonzero size on a fixed-size type is left for
        // isValidDescriptor to judge.
        if (const int fixed = fixedSize(f.type)) {
            if (f.size == 0)
                f.size = fixed;
        }
        if (!isValidDescriptor(quint8(f.type), f.size))
            fail(QStringLiteral("Field '%1': size %2 is not valid for type %3")
                     .arg(f.name)
                     .arg(f.size)
                     .arg(typeLetter(f.type)));
        // Offsets are a running sum of stored lengths. Lengths 4, 10 and 8 give offsets 0, 4 and
        // 14 and a record size of 22.
        m_encodedNames.append(*encoded);
        m_offsets.append(m_recordSize);
        m_recordSize += storedLength(f.type, f.size);
    }
}

int ParadoxRecordEncoder::fieldLength(int field) const
{
    return storedLength(m_fields[field].type, m_fields[field].size);
}

// A linear, case-insensitive search. It returns -1 when no field has the name.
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
        // Any Exception from a field is thrown again with a prefix such as "Row 3, field 'Qty':
        // …", using the 1-based row number.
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
    // A null QVariant and an invalid one both count as NULL.
    const bool isNull = value.isNull() || !value.isValid();
    if (f.type == PxType::AutoInc && isNull) {
        // The counter stops at the largest signed 32-bit value. Pre-increment means a counter of
        // 41 writes 42 and leaves 42.
        if (autoInc == 2147483647u)
            fail(QStringLiteral("no AutoInc number is left"));
        encodeInteger(dst, 4, ++autoInc);
        return;
    }
    const FieldEncodeResult result =
        encodeFieldValue(f.type, f.size, value, m_codec, ValueMatch::Exact, dst);
    if (!result.ok())
        fail(failureMessage(f, value, result));
    // Explicit values raise the counter, so after an explicit 100, the next null AutoInc gets 101.
    if (f.type == PxType::AutoInc)
        autoInc = qMax(autoInc, quint32(value.toLongLong()));
}

QString ParadoxRecordEncoder::failureMessage(const ParadoxFieldDef& f, const QVariant& value,
                                             const FieldEncodeResult& result) const
{
    const int length = storedLength(f.type, f.size);
    switch (result.status) {
    // Ok and WrongType fall through to the generic message at the end.
    case FieldEncodeStatus::Ok:
    case FieldEncodeStatus::WrongType:
        break;
    case FieldEncodeStatus::NotInCodePage:
        return QStringLiteral("'%1' has characters outside %2")
            .arg(value.toString(), codePageName(m_codec));
    case FieldEncodeStatus::ContainsNul:
        return QStringLiteral("text contains a NUL character");
    case FieldEncodeStatus::TooLong:
        if (f.type == PxType::Alpha)
            return QStringLiteral("text of %1 bytes does not fit in A%2")
                .arg(result.bytes)
                .arg(length);
        if (f.type == PxType::Bytes)
            return QStringLiteral("%1 bytes do not fit in Y%2").arg(result.bytes).arg(length);
        // The remaining TooLong cases are the blob types. Their stored length minus 10 is the
        // leader the whole value must fit in.
        return QStringLiteral("%1 bytes do not fit in the %2-byte leader (no .MB file is "
                              "written)")
            .arg(result.bytes)
            .arg(length - 10);
    case FieldEncodeStatus::OutOfRange:
        switch (f.type) {
        case PxType::Short:
        case PxType::Long:
        case PxType::AutoInc: {
            const IntegerRange range = integerRange(f.type);
            // A large unsigned value is printed as unsigned, because toLongLong would show it as a
            // negative number.
            if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(range.max))
                return QStringLiteral("%1 is out of range").arg(value.toULongLong());
            return QStringLiteral("%1 is out of range %2..%3")
                .arg(value.toLongLong())
                .arg(range.min)
                .arg(range.max);
        }
        case PxType::Money:
        case PxType::Number:
            return QStringLiteral("%1 is not a finite number").arg(value.toDouble());
        case PxType::Date:
            return QStringLiteral("the date is outside the years 1 to 9999");
        case PxType::Timestamp:
            return QStringLiteral("the timestamp is outside the years 1 to 9999");
        case PxType::BCD:
            return QStringLiteral("%1 does not fit a BCD field with %2 decimals")
                .arg(value.toDouble())
                .arg(f.size);
        default:
            break;
        }
        break;
    }
    // The fallback message names the QVariant's own type and the field's type letter.
    return QStringLiteral("a %1 value does not fit a field of type %2")
        .arg(QString::fromLatin1(value.typeName()), typeLetter(f.type));
}

} // namespace tfx::paradox
