/*
 * Turns one query value into a single cell of tab-separated output. A null gives an empty cell,
 * doubles print with 15 significant digits, booleans as T or F, dates and times in fixed ISO-like
 * forms and bytes as hex. Any other value goes through its text, with tab, newline, carriage
 * return and backslash escaped, so a cell can never break a row or a column.
 */
#include "ResultText.h"

#include <QDateTime>

namespace tfx {

QString resultText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
        // Fifteen digits hide binary noise: 0.1 prints as 0.1 and 1.0/3 as 0.333333333333333.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        break;
    }
    QString text = value.toString();
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        // Doubling the backslash keeps a literal "\t" in the data apart from an escaped tab.
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace tfx
