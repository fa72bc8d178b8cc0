/*
 * Renders values as short text so that tests can compare whole rows as strings. showRow joins the
 * cells with "|", so a row of null, "a" and 12 reads NULL|"a"|12.
 */
#pragma once

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace tfx::paradox::test {

// A value written compactly for comparisons: NULL, "text", 12, 1.23, true, 2018-01-01,
// 10:00:00.000, 2020-02-01T01:00:01.000, 0x3100.
inline QString show(const QVariant& v)
{
    // The null check comes before the type switch, so an empty QVariant prints NULL rather than an
    // empty string.
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QString:
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    case QMetaType::Double:
        // Fifteen significant digits keep 1.23 printing as 1.23, with no rounding noise from a
        // longer form.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QByteArray:
        // Bytes print as lowercase hex, so the two bytes '1' and 0 give 0x3100.
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    default:
        return v.toString();
    }
}

inline QString showRow(const QVariantList& row)
{
    QStringList cells;
    for (const QVariant& v : row)
        cells << show(v);
    return cells.join(QLatin1Char('|'));
}

} // namespace tfx::paradox::test
