/*
 * Binds statement parameters for ODBC. For each parameter the driver is asked for the SQL type at
 * that position; if it cannot say, a type is chosen from the parameter's field type. The value is
 * then turned into a byte buffer in a C type matched to that SQL type, and the column size and
 * decimal digits are widened to fit the actual value. Buffers are appended to the binder's deque,
 * because the driver reads them at execute time and appending to a deque never moves earlier
 * elements. The binder must therefore stay alive until the statement has executed.
 */
#include "OdbcParams.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <sqlext.h>
#include <sqlucode.h>

namespace tfx::odbc {

namespace {

constexpr SQLSMALLINT kSqlServerTime = -154;

struct ParamType
{
    SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
};

SQLSMALLINT fallbackSqlType(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return SQL_WVARCHAR;
    case FieldType::Memo:
        return SQL_WLONGVARCHAR;
    case FieldType::SmallInt:
        return SQL_SMALLINT;
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return SQL_INTEGER;
    case FieldType::LargeInt:
        return SQL_BIGINT;
    case FieldType::Float:
    case FieldType::Currency:
        return SQL_DOUBLE;
    case FieldType::BCD:
        return SQL_NUMERIC;
    case FieldType::Boolean:
        return SQL_BIT;
    case FieldType::Date:
        return SQL_TYPE_DATE;
    case FieldType::Time:
        return SQL_TYPE_TIME;
    case FieldType::DateTime:
        return SQL_TYPE_TIMESTAMP;
    case FieldType::Bytes:
        return SQL_VARBINARY;
    case FieldType::Blob:
    case FieldType::Graphic:
        return SQL_LONGVARBINARY;
    case FieldType::Unknown:
        break;
    }
    // Unknown and any type not listed go as wide text.
    return SQL_WVARCHAR;
}

ParamType describedType(OdbcStatement& statement, int number, FieldType fallback)
{
    ParamType type;
    SQLSMALLINT nullable = 0;
    if (!SQL_SUCCEEDED(SQLDescribeParam(statement.handle(), SQLUSMALLINT(number), &type.sqlType,
                                        &type.size, &type.digits, &nullable)) ||
        type.sqlType == SQL_UNKNOWN_TYPE) {
        // On fallback, size and digits are 0; bindOne then derives them from the value.
        type = ParamType{fallbackSqlType(fallback), 0, 0};
    }
    return type;
}

bool isText(SQLSMALLINT sqlType)
{
    return sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_LONGVARCHAR ||
           sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_WLONGVARCHAR;
}

QByteArray wideBytes(const QString& text)
{
    // UTF-16 code units as raw bytes, two per character and no terminator; the length travels in
    // the indicator.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The shortest decimal that reads back as the double: the exact value read from a NUMERIC.
QString decimalText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    return value.toString();
}

template <typename T> QByteArray bytesOf(const T& value)
{
    // Copies the object's in-memory bytes, so the driver reads them as the matching C struct or
    // scalar.
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

void OdbcParamBinder::bind(OdbcStatement& statement, const QList<StatementParam>& params)
{
    for (int i = 0; i < params.size(); ++i)
        bindOne(statement, i + 1, params[i]);
}

void OdbcParamBinder::bindOne(OdbcStatement& statement, int number, const StatementParam& param)
{
    ParamType type = describedType(statement, number, param.type);
    // Each parameter gets a new buffer, even when a statement is bound again, so the addresses
    // handed out earlier stay valid.
    Buffer& buffer = m_buffers.emplace_back();
    const QVariant& value = param.value;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLULEN columnSize = type.size;
    SQLSMALLINT digits = type.digits;

    if (value.isNull()) {
        buffer.indicator = SQL_NULL_DATA;
        if (columnSize == 0)
            columnSize = 1;
    } else if (isText(type.sqlType) || type.sqlType == SQL_GUID ||
               value.typeId() == QMetaType::QString) {
        // Text meant for another type too: the driver converts it, or says why it cannot.
        buffer.data = wideBytes(value.toString());
        // The size counts characters and is the largest of the described size, the text length and
        // 1. A described 10 with 'abc' stays 10; with 12 characters of text it becomes 12.
        columnSize = std::max<SQLULEN>({columnSize, SQLULEN(value.toString().size()), 1});
    } else if (type.sqlType == SQL_NUMERIC || type.sqlType == SQL_DECIMAL) {
        const QString text = decimalText(value);
        buffer.data = wideBytes(text);
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        // For the text '12.345', digits become 3 and the column size becomes 6, each raised only
        // where the driver described less.
        digits = qMax<SQLSMALLINT>(digits, SQLSMALLINT(dot < 0 ? 0 : text.size() - dot - 1));
        columnSize = qMax<SQLULEN>(columnSize, SQLULEN(text.size()));
    } else if (type.sqlType == SQL_BIT) {
        cType = SQL_C_BIT;
        // SQL_C_BIT takes a single byte holding 0 or 1.
        buffer.data = bytesOf(static_cast<unsigned char>(value.toBool() ? 1 : 0));
    } else if (type.sqlType == SQL_TINYINT || type.sqlType == SQL_SMALLINT ||
               type.sqlType == SQL_INTEGER || type.sqlType == SQL_BIGINT) {
        cType = SQL_C_SBIGINT;
        // A double is rounded rather than cut, so 2.5 becomes 3. Every integer width is sent as 64
        // bits for the driver to narrow.
        buffer.data = bytesOf(qint64(
            value.typeId() == QMetaType::Double ? qRound64(value.toDouble()) : value.toLongLong()));
    } else if (type.sqlType == SQL_REAL || type.sqlType == SQL_FLOAT ||
               type.sqlType == SQL_DOUBLE) {
        cType = SQL_C_DOUBLE;
        buffer.data = bytesOf(value.toDouble());
    } else if (type.sqlType == SQL_TYPE_DATE || type.sqlType == SQL_DATE) {
        cType = SQL_C_TYPE_DATE;
        const QDate date = value.toDate();
        buffer.data = bytesOf(SQL_DATE_STRUCT{SQLSMALLINT(date.year()), SQLUSMALLINT(date.month()),
                                              SQLUSMALLINT(date.day())});
    } else if (type.sqlType == SQL_TYPE_TIME || type.sqlType == SQL_TIME ||
               type.sqlType == kSqlServerTime) {
        // As text, for the fraction the time structure lacks.
        const QString text = value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                             (param.lastOfMillisecond ? QStringLiteral("999") : QString());
        // The C type stays SQL_C_WCHAR. 13:45:10.123 gives '13:45:10.123', or '13:45:10.123999'
        // when flagged as the last of its millisecond.
        buffer.data = wideBytes(text);
        columnSize = 15; // hh:mm:ss.ffffff
        // Six fractional digits, so the microseconds added by the '999' suffix are kept.
        digits = 6;
    } else if (type.sqlType == SQL_TYPE_TIMESTAMP || type.sqlType == SQL_TIMESTAMP) {
        cType = SQL_C_TYPE_TIMESTAMP;
        const QDateTime stamp = value.toDateTime();
        const QDate d = stamp.date();
        const QTime t = stamp.time();
        // Microseconds: the finest step most servers keep, so nothing rounds up past the
        // millisecond.
        const SQLUINTEGER fraction =
            SQLUINTEGER(t.msec()) * 1000000u + (param.lastOfMillisecond ? 999000u : 0u);
        buffer.data = bytesOf(SQL_TIMESTAMP_STRUCT{
            SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day()),
            SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()), SQLUSMALLINT(t.second()), fraction});
        // 26 is the length of 'yyyy-mm-dd hh:mm:ss.ffffff'.
        columnSize = 26;
        digits = 6;
    } else if (type.sqlType == SQL_BINARY || type.sqlType == SQL_VARBINARY ||
               type.sqlType == SQL_LONGVARBINARY) {
        cType = SQL_C_BINARY;
        buffer.data = value.toByteArray();
        columnSize = std::max<SQLULEN>({columnSize, SQLULEN(buffer.data.size()), 1});
    } else {
        buffer.data = wideBytes(value.toString());
        // Any other described type is overridden and bound as wide text.
        type.sqlType = SQL_WVARCHAR;
        columnSize = qMax<SQLULEN>(SQLULEN(value.toString().size()), 1);
    }
    if (!value.isNull())
        buffer.indicator = SQLLEN(buffer.data.size());
    if (buffer.data.isEmpty())
        buffer.data = QByteArray(8, '\0'); // a valid address even for empty text
    // The buffer length passed is the full byte size, including the 8 placeholder bytes given to
    // empty values, while their indicator stays 0.
    statement.check(SQLBindParameter(statement.handle(), SQLUSMALLINT(number), SQL_PARAM_INPUT,
                                     cType, type.sqlType, columnSize, digits, buffer.data.data(),
                                     SQLLEN(buffer.data.size()), &buffer.indicator));
}

} // namespace tfx::odbc
