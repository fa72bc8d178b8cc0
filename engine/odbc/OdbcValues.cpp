/*
 * Describes result columns and reads their values. describeColumn maps the driver's SQL type, size
 * and type name to an engine field type. readValue then reads the column with SQLGetData in a C
 * type chosen from that field type. Fixed-size scalars and structures are read directly, and text
 * and bytes in pieces of up to 8192 bytes. Types without a match are read as text, and null values
 * come back as an invalid QVariant.
 */
#include "OdbcValues.h"

#include "OdbcText.h"

#include <QDateTime>
#include <sqlext.h>
#include <sqlucode.h>

namespace tfx::odbc {

namespace {

// SQL Server's own types, reported by its drivers.
constexpr SQLSMALLINT kSqlServerTime = -154;

QString typeName(OdbcStatement& statement, int number)
{
    SQLWCHAR name[128] = {};
    SQLSMALLINT bytes = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(statement.handle(), SQLUSMALLINT(number),
                                        SQL_DESC_TYPE_NAME, name, sizeof name, &bytes, nullptr)))
        return QString();
    // bytes counts bytes, so it is halved to characters, then capped one below the array so that a
    // truncated name stays within it.
    return fromWide(name, qMin<qsizetype>(bytes / 2, qsizetype(std::size(name)) - 1));
}

bool isMoney(const QString& name)
{
    // Case-insensitive, so 'MONEY' and 'SmallMoney' both match.
    return name.compare(QLatin1String("money"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("smallmoney"), Qt::CaseInsensitive) == 0;
}

FieldType fieldTypeOf(SQLSMALLINT sqlType, SQLULEN size, const QString& name)
{
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_WCHAR:
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        // varchar(max) and the like have no width.
        return size == 0 ? FieldType::Memo : FieldType::String;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        return FieldType::Memo;
    case SQL_BIT:
        return FieldType::Boolean;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        return FieldType::SmallInt;
    case SQL_INTEGER:
        return FieldType::Integer;
    case SQL_BIGINT:
        return FieldType::LargeInt;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // A decimal column whose type name is money becomes Currency; any other numeric type
        // becomes Float.
        return isMoney(name) ? FieldType::Currency : FieldType::Float;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSqlServerTime:
        return FieldType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
        // A size of zero means no fixed width, as for varbinary(max), so the column is read as a
        // blob.
        return size == 0 ? FieldType::Blob : FieldType::Bytes;
    case SQL_LONGVARBINARY:
        return FieldType::Blob;
    default:
        // GUIDs, intervals, time zones ...: read as their text.
        return FieldType::String;
    }
}

// Reads text or bytes whole, in as many pieces as the driver gives.
QVariant readLong(OdbcStatement& statement, int number, SQLSMALLINT cType)
{
    const bool text = cType == SQL_C_WCHAR;
    QByteArray bytes;
    char buffer[8192];
    // The driver ends each wide-text piece with a terminator inside the buffer, so one SQLWCHAR of
    // room is set aside; binary pieces have none.
    const SQLLEN terminator = text ? SQLLEN(sizeof(SQLWCHAR)) : 0;
    for (;;) {
        SQLLEN indicator = 0;
        // Each further call on the same column continues where the previous one stopped.
        const SQLRETURN rc = SQLGetData(statement.handle(), SQLUSMALLINT(number), cType, buffer,
                                        sizeof buffer, &indicator);
        // SQL_NO_DATA means the previous piece was the last.
        if (rc == SQL_NO_DATA)
            break;
        statement.check(rc);
        if (indicator == SQL_NULL_DATA)
            return QVariant();
        const SQLLEN room = SQLLEN(sizeof buffer) - terminator;
        // While more remains, the driver fills the buffer and reports either the total left or
        // SQL_NO_TOTAL, so the piece is the room. For 20000 bytes of text, the first piece is 8190
        // bytes with indicator 20000.
        const SQLLEN piece = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
        // Text is cut to whole UTF-16 units, so an odd byte count never splits a character.
        bytes.append(buffer, text ? piece - piece % SQLLEN(sizeof(SQLWCHAR)) : piece);
        // SQL_SUCCESS means the whole rest fitted in this piece.
        if (rc == SQL_SUCCESS)
            break;
    }
    if (!text)
        return bytes;
    return fromWide(reinterpret_cast<const SQLWCHAR*>(bytes.constData()),
                    bytes.size() / qsizetype(sizeof(SQLWCHAR)));
}

template <typename T>
bool readFixed(OdbcStatement& statement, int number, SQLSMALLINT cType, T& value)
{
    SQLLEN indicator = 0;
    // For fixed-size C types the driver fills value whole; on null, value keeps what the caller
    // put in it and false is returned.
    statement.check(SQLGetData(statement.handle(), SQLUSMALLINT(number), cType, &value,
                               sizeof value, &indicator));
    return indicator != SQL_NULL_DATA;
}

QString trimmedRight(QString text)
{
    qsizetype end = text.size();
    // Only trailing blanks go; leading blanks and other whitespace stay.
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

QTime timeFromText(const QString& text)
{
    // "13:45:10" or "13:45:10.1234567": milliseconds kept, the rest cut.
    QString cut = text.trimmed();
    const qsizetype dot = cut.indexOf(QLatin1Char('.'));
    // The fraction is cut or zero-padded to exactly three digits: '13:45:10.1234567' becomes
    // '13:45:10.123', and '13:45:10.5' becomes '13:45:10.500'.
    if (dot >= 0)
        cut = cut.left(dot + 4).leftJustified(dot + 4, QLatin1Char('0'));
    return QTime::fromString(cut, dot >= 0 ? QStringLiteral("HH:mm:ss.zzz")
                                           : QStringLiteral("HH:mm:ss"));
}

} // namespace

OdbcColumn describeColumn(OdbcStatement& statement, int number)
{
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    OdbcColumn result;
    SQLSMALLINT nullable = 0;
    // For SQLDescribeColW both the buffer length and nameLength count characters, not bytes.
    statement.check(SQLDescribeColW(statement.handle(), SQLUSMALLINT(number), name,
                                    SQLSMALLINT(std::size(name)), &nameLength, &result.sqlType,
                                    &result.size, &result.digits, &nullable));
    result.column.name =
        fromWide(name, qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
    result.column.type = fieldTypeOf(result.sqlType, result.size, typeName(statement, number));
    // Only String and Bytes carry a size, capped to the int range: a reported 4294967295 becomes
    // 2147483647.
    if (result.column.type == FieldType::String || result.column.type == FieldType::Bytes)
        result.column.size = int(qMin<SQLULEN>(result.size, 0x7FFFFFFF));
    return result;
}

QVariant readValue(OdbcStatement& statement, int number, const OdbcColumn& column)
{
    switch (column.column.type) {
    case FieldType::String: {
        // Read whole through readLong, however short the column's declared width.
        const QVariant text = readLong(statement, number, SQL_C_WCHAR);
        // Fixed-width text comes padded with blanks; the value is the text without them.
        if (!text.isNull() && (column.sqlType == SQL_CHAR || column.sqlType == SQL_WCHAR))
            return trimmedRight(text.toString());
        return text;
    }
    case FieldType::Memo:
        return readLong(statement, number, SQL_C_WCHAR);
    case FieldType::Bytes:
    case FieldType::Blob:
        return readLong(statement, number, SQL_C_BINARY);
    case FieldType::Boolean: {
        unsigned char bit = 0;
        return readFixed(statement, number, SQL_C_BIT, bit) ? QVariant(bit != 0) : QVariant();
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        qint64 value = 0;
        return readFixed(statement, number, SQL_C_SBIGINT, value) ? QVariant(value) : QVariant();
    }
    case FieldType::Float:
    case FieldType::Currency: {
        if (column.sqlType == SQL_NUMERIC || column.sqlType == SQL_DECIMAL) {
            // Through its decimal text: the nearest double to the exact value.
            const QVariant text = readLong(statement, number, SQL_C_WCHAR);
            // The decimal text is trimmed and parsed as a double, so '123.4500' gives 123.45; text
            // that does not parse gives 0.
            return text.isNull() ? QVariant() : QVariant(text.toString().trimmed().toDouble());
        }
        double value = 0;
        return readFixed(statement, number, SQL_C_DOUBLE, value) ? QVariant(value) : QVariant();
    }
    case FieldType::Date: {
        SQL_DATE_STRUCT date = {};
        if (!readFixed(statement, number, SQL_C_TYPE_DATE, date))
            return QVariant();
        return QDate(date.year, date.month, date.day);
    }
    case FieldType::Time: {
        // Read as text and parsed by timeFromText, keeping milliseconds that the ODBC time
        // structure has no field for.
        const QVariant text = readLong(statement, number, SQL_C_WCHAR);
        return text.isNull() ? QVariant() : QVariant(timeFromText(text.toString()));
    }
    case FieldType::DateTime: {
        SQL_TIMESTAMP_STRUCT stamp = {};
        if (!readFixed(statement, number, SQL_C_TYPE_TIMESTAMP, stamp))
            return QVariant();
        // The fraction is in nanoseconds; dividing by 1000000 keeps whole milliseconds, so
        // 123456700 gives 123.
        return QDateTime(
            QDate(stamp.year, stamp.month, stamp.day),
            QTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000)));
    }
    default:
        // Any other field type is read as wide text.
        return readLong(statement, number, SQL_C_WCHAR);
    }
}

} // namespace tfx::odbc
