/*
 * Moves values between the client library's XSQLVAR buffers and the engine's Column and QVariant
 * types. columnOf and coerceUnreadable work on a described variable, and readValue decodes one
 * after a fetch. bindParams fills input variables in two passes: the first reshapes variables and
 * stages text bytes and scaled integers by parameter position, then input.allocate() runs, and the
 * second sets every null indicator and copies values into sqldata. Blob values go through readBlob
 * and writeBlob with the caller's transaction.
 */
#include "FirebirdValues.h"

#include "EDBEngineError.h"
#include "FirebirdBlob.h"
#include "FirebirdText.h"

#include <QDateTime>
#include <cmath>
#include <cstring>

namespace tfx::firebird {

namespace {

// Character set ids as the server numbers them. Text variables carry theirs in the low byte of
// sqlsubtype, and a blob whose sqlsubtype is 1 holds text.
constexpr int kCharsetOctets = 1;
constexpr int kCharsetWin1252 = 53;
constexpr int kBlobText = 1;
// Day 0 of the server's dates is 17 November 1858, Julian day 2400001.
constexpr qint64 kJulianDayOfDateZero = 2400001;
// ISC_TIME counts ten-thousandths of a second, so ten units make one millisecond.
constexpr int kTimeUnitsPerMs = 10;

// memcpy reads sqldata without assuming it is aligned for T.
template <typename T> T load(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T> void store(char* data, T value)
{
    std::memcpy(data, &value, sizeof value);
}

double powerOfTen(int exponent)
{
    return std::pow(10.0, exponent);
}

// 123456 at scale -2 is 1234.56: divided by an exact power of ten, so correctly rounded.
double descaled(qint64 value, int scale)
{
    return double(value) / powerOfTen(-scale);
}

// The width follows the described type. Anything other than SHORT or LONG is read as eight bytes,
// and callers reach that case only for SQL_INT64.
qint64 scaledInteger(const XSQLVAR& var)
{
    switch (FirebirdSqlda::baseType(var)) {
    case SQL_SHORT:
        return load<qint16>(var.sqldata);
    case SQL_LONG:
        return load<qint32>(var.sqldata);
    default:
        return load<qint64>(var.sqldata);
    }
}

bool isTextCharset(const XSQLVAR& var)
{
    // The high byte holds the collation, so only the low byte is compared.
    return (var.sqlsubtype & 0xFF) != kCharsetOctets;
}

// Only spaces are trimmed, and a value made only of blanks becomes empty.
QString trimmedRight(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

QDate dateOf(ISC_DATE date)
{
    // ISC_DATE 1 is Julian day 2400002, 18 November 1858.
    return QDate::fromJulianDay(kJulianDayOfDateZero + date);
}
QTime timeOf(ISC_TIME time)
{
    // Integer division drops the last digit: 13:45:10.1234 arrives as 495101234 units and becomes
    // 49510123 ms, which is 13:45:10.123.
    return QTime::fromMSecsSinceStartOfDay(int(time / kTimeUnitsPerMs));
}

ISC_DATE serverDate(const QDate& date)
{
    return ISC_DATE(date.toJulianDay() - kJulianDayOfDateZero);
}
// 13:45:10.123 gives 495101230 units, or 495101239 with lastOfMillisecond, the last unit that
// still reads back as .123.
ISC_TIME serverTime(const QTime& time, bool lastOfMillisecond)
{
    return ISC_TIME(time.msecsSinceStartOfDay()) * kTimeUnitsPerMs +
           (lastOfMillisecond ? kTimeUnitsPerMs - 1 : 0);
}

[[noreturn]] void cannotBind(const XSQLVAR& var, const QVariant& value)
{
    // The message names the QVariant's type and the column's numeric base type.
    throw EDBEngineError(dbierr::SqlError,
                         QStringLiteral("Cannot write %1 into a column of type %2")
                             .arg(QString::fromLatin1(value.typeName()))
                             .arg(FirebirdSqlda::baseType(var)));
}

// Text parameters are our bytes in our character set, whatever the column's.
void bindText(XSQLVAR& var, const QByteArray& bytes, bool binary)
{
    // Only the nullable bit of the described type is kept, so the variable becomes fixed text
    // whatever the column was.
    var.sqltype = short(SQL_TEXT | (var.sqltype & 1));
    // sqllen is a short, so the length is capped at 32767, and the later copy takes only that many
    // bytes.
    var.sqllen = short(qMin<qsizetype>(bytes.size(), 32767));
    // OCTETS keeps binary bytes as they are, while WIN1252 tells the server which set to convert
    // from.
    var.sqlsubtype = short(binary ? kCharsetOctets : kCharsetWin1252);
    var.sqlscale = 0;
}

} // namespace

Column columnOf(const XSQLVAR& var)
{
    Column column;
    column.name = fromConnectionText(var.aliasname, var.aliasname_length);
    // A nonzero scale turns the integer types into Float; NUMERIC(15,2), for example, is SQL_INT64
    // at scale -2.
    const bool whole = var.sqlscale == 0;
    switch (FirebirdSqlda::baseType(var)) {
    case SQL_TEXT:
    case SQL_VARYING:
        column.type = isTextCharset(var) ? FieldType::String : FieldType::Bytes;
        // The size is sqllen, the described buffer length in bytes: 20 for the VARCHAR(20) of the
        // tests.
        column.size = var.sqllen;
        break;
    case SQL_SHORT:
        column.type = whole ? FieldType::SmallInt : FieldType::Float;
        break;
    case SQL_LONG:
        column.type = whole ? FieldType::Integer : FieldType::Float;
        break;
    case SQL_INT64:
        column.type = whole ? FieldType::LargeInt : FieldType::Float;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        column.type = FieldType::Float;
        break;
    case SQL_TYPE_DATE:
        column.type = FieldType::Date;
        break;
    case SQL_TYPE_TIME:
        column.type = FieldType::Time;
        break;
    case SQL_TIMESTAMP:
        column.type = FieldType::DateTime;
        break;
    case SQL_BLOB:
        // Subtype 1 is a text blob and becomes Memo, and every other subtype becomes Blob.
        column.type = var.sqlsubtype == kBlobText ? FieldType::Memo : FieldType::Blob;
        break;
    case SQL_BOOLEAN:
        column.type = FieldType::Boolean;
        break;
    default:
        column.type = FieldType::Unknown;
        break;
    }
    return column;
}

void coerceUnreadable(XSQLVAR& var)
{
    switch (FirebirdSqlda::baseType(var)) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
    case SQL_BLOB:
    case SQL_BOOLEAN:
    case SQL_ARRAY:
        return;
    default:
        // Newer servers' types (DECFLOAT, INT128, time zones) all convert to text.
        var.sqltype = short(SQL_VARYING | (var.sqltype & 1));
        // The variable becomes a VARCHAR(128) with subtype 0 and scale 0, and its nullable bit is
        // kept.
        var.sqllen = 128;
        var.sqlsubtype = 0;
        var.sqlscale = 0;
    }
}

QVariant readValue(const XSQLVAR& var, FirebirdTransaction& transaction)
{
    if (FirebirdSqlda::isNull(var))
        return QVariant();
    const char* data = var.sqldata;
    switch (FirebirdSqlda::baseType(var)) {
    case SQL_TEXT:
        // Binary CHAR is returned as stored, its padding included.
        if (!isTextCharset(var))
            return QByteArray(data, var.sqllen);
        // Fixed-width text comes padded with blanks; the value is the text without them.
        return trimmedRight(fromConnectionText(data, var.sqllen));
    case SQL_VARYING: {
        // VARYING data starts with a two-byte length, and the bytes follow it.
        const auto length = load<quint16>(data);
        if (!isTextCharset(var))
            return QByteArray(data + 2, length);
        return fromConnectionText(data + 2, length);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Whole numbers come back as qint64 whatever their width, and scaled ones come back as
        // double.
        if (var.sqlscale == 0)
            return scaledInteger(var);
        return descaled(scaledInteger(var), var.sqlscale);
    case SQL_FLOAT:
        return double(load<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(data);
    case SQL_TYPE_DATE:
        return dateOf(load<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        return timeOf(load<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
        const auto stamp = load<ISC_TIMESTAMP>(data);
        return QDateTime(dateOf(stamp.timestamp_date), timeOf(stamp.timestamp_time));
    }
    case SQL_BLOB: {
        // The quad is the blob id, read through the caller's transaction.
        const QByteArray contents = readBlob(transaction, load<ISC_QUAD>(data));
        if (var.sqlsubtype == kBlobText)
            return fromConnectionText(contents.constData(), contents.size());
        return contents;
    }
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(data) != FB_FALSE;
    default:
        return QVariant();
    }
}

void bindParams(FirebirdSqlda& input, const QList<StatementParam>& params,
                FirebirdTransaction& transaction)
{
    // First the shapes: text goes as fixed text of its own length whatever the column holds
    // (the server converts it, to a text blob or a number too, and refuses what does not fit);
    // binary blobs are written first and go by their id; a whole number too large for the
    // described type goes as BIGINT so that the server reports the overflow; the rest goes as
    // described.
    QList<QByteArray> bytes(params.size());
    // Staging arrays indexed by parameter position; they must live until the second pass copies
    // from them.
    QList<qint64> scaled(params.size());
    // Parameters beyond the variables are ignored, and variables beyond the parameters are bound
    // as NULL in the second pass.
    for (int i = 0; i < input.count() && i < params.size(); ++i) {
        XSQLVAR& var = input.var(i);
        const QVariant& value = params[i].value;
        if (value.isNull())
            continue;
        const int type = FirebirdSqlda::baseType(var);
        const bool textValue = value.typeId() == QMetaType::QString;
        if (type == SQL_TEXT || type == SQL_VARYING) {
            const bool binary = !isTextCharset(var);
            bytes[i] = binary ? value.toByteArray() : toConnectionText(value.toString());
            bindText(var, bytes[i], binary);
        } else if (type == SQL_BLOB && var.sqlsubtype == kBlobText) {
            bytes[i] = toConnectionText(value.toString());
            bindText(var, bytes[i], false);
        } else if (type == SQL_BLOB) {
            bytes[i] = value.toByteArray();
        } else if (textValue) {
            bytes[i] = toConnectionText(value.toString());
            bindText(var, bytes[i], false);
        } else if (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) {
            // 49.9 into NUMERIC(15,2) (SQL_INT64, scale -2) is llround(49.9 * 100) = 4990. A
            // double 2.6 into INTEGER rounds to 3, and a qint64 into a scale-0 column is taken as
            // it is.
            scaled[i] = var.sqlscale == 0 && value.typeId() != QMetaType::Double
                            ? value.toLongLong()
                            : std::llround(value.toDouble() * powerOfTen(-var.sqlscale));
            // A value fits when it survives a round trip through the narrower type. 70000 becomes
            // 4464 as qint16, so it does not fit a SMALLINT.
            const bool fits =
                type == SQL_INT64 || (type == SQL_SHORT ? scaled[i] == qint16(scaled[i])
                                                        : scaled[i] == qint32(scaled[i]));
            if (!fits) {
                // The type is widened to BIGINT so that the server, not this code, reports the
                // out-of-range value.
                var.sqltype = short(SQL_INT64 | (var.sqltype & 1));
                var.sqllen = sizeof(qint64);
            }
        }
    }
    // Every shape is settled before allocation, and no data is written until after it.
    input.allocate();
    for (int i = 0; i < input.count(); ++i) {
        XSQLVAR& var = input.var(i);
        const QVariant value = i < params.size() ? params[i].value : QVariant();
        const bool last = i < params.size() && params[i].lastOfMillisecond;
        // Every variable is made nullable so that its indicator is honoured: -1 sends NULL and 0
        // sends a value.
        var.sqltype = short(var.sqltype | 1);
        *var.sqlind = value.isNull() ? -1 : 0;
        if (value.isNull())
            continue;
        char* data = var.sqldata;
        switch (FirebirdSqlda::baseType(var)) {
        case SQL_TEXT:
            // All text reaches this case as SQL_TEXT, including text meant for blobs and numbers,
            // and its sqllen equals the staged byte count unless that count was capped.
            std::memcpy(data, bytes[i].constData(), size_t(var.sqllen));
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // The width is read again because the first pass may have widened the type to
            // SQL_INT64.
            if (FirebirdSqlda::baseType(var) == SQL_SHORT)
                store(data, qint16(scaled[i]));
            else if (FirebirdSqlda::baseType(var) == SQL_LONG)
                store(data, qint32(scaled[i]));
            else
                store(data, scaled[i]);
            break;
        case SQL_FLOAT:
            store(data, float(value.toDouble()));
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            store(data, value.toDouble());
            break;
        case SQL_TYPE_DATE:
            store(data, serverDate(value.toDate()));
            break;
        case SQL_TYPE_TIME:
            store(data, serverTime(value.toTime(), last));
            break;
        case SQL_TIMESTAMP: {
            const QDateTime stamp = value.toDateTime();
            store(data, ISC_TIMESTAMP{serverDate(stamp.date()), serverTime(stamp.time(), last)});
            break;
        }
        case SQL_BLOB:
            // A binary blob is written only now, inside the transaction, and the variable receives
            // its id.
            store(data, writeBlob(transaction, bytes[i]));
            break;
        case SQL_BOOLEAN:
            store(data, FB_BOOLEAN(value.toBool() ? FB_TRUE : FB_FALSE));
            break;
        default:
            // Types with no case here, such as SQL_ARRAY with a non-text value, throw through
            // cannotBind.
            cannotBind(var, value);
        }
    }
}

} // namespace tfx::firebird
