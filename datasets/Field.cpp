/*
 * Gives one column of a data set a typed face. Every read and write goes to the data set's active
 * row through DataSet::activeValue and DataSet::setActiveValue, using the field's index. The
 * methods convert between the stored QVariant and text or doubles, check number text when it is
 * written, and format values for a grid.
 */
#include "Field.h"

#include "CurrencyFormat.h"
#include "DataSet.h"
#include "Exception.h"
#include "NumberPattern.h"

#include <QDateTime>
#include <QLocale>

namespace tfx {

Field::Field(DataSet& dataSet, int index, FieldDef def)
    : m_dataSet(dataSet), m_index(index), m_def(std::move(def))
{}

bool Field::isNull() const
{
    // A field of a closed data set reads as null here, as the tests check after close().
    return value().isNull();
}

QVariant Field::value() const
{
    return m_dataSet.activeValue(m_index);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    // Doubles keep 15 significant digits, so a price of 11.0 reads "11" and a weight of 0.25 reads
    // "0.25". Date-times use the ISO form with milliseconds.
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return v.toString();
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    // A null adds nothing to a sum, so a calculation such as price plus a missing balance gives
    // just the price.
    return v.isNull() ? 0.0 : v.toDouble();
}

void Field::setValue(const QVariant& value)
{
    m_dataSet.setActiveValue(m_index, value);
}

void Field::setAsString(const QString& text)
{
    // Text meant for a number is converted here, so that a value the column cannot hold is
    // refused when it is written rather than when the row is posted.
    switch (fieldKind(m_def.type)) {
    case FieldKind::Text:
        // Only a String field with a positive size is cut. For example, with a size of 80, ninety
        // characters are stored as eighty. Other text types, and a size of 0, keep the whole text.
        setValue(m_def.type == FieldType::String && m_def.size > 0 ? text.left(m_def.size) : text);
        return;
    case FieldKind::Integer: {
        // Blank or all-space text writes a null, not zero.
        if (text.trimmed().isEmpty())
            return setValue(QVariant());
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        // The error quotes the text as given, untrimmed.
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return setValue(v);
    }
    case FieldKind::FloatOrCurrency:
    case FieldKind::BCD: {
        if (text.trimmed().isEmpty())
            return setValue(QVariant());
        bool ok = false;
        // The C locale always takes '.' as the decimal point, whatever the regional settings are,
        // so "0.75" is read as 0.75.
        const double v = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok)
            throw EConvertError(
                QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return setValue(v);
    }
    // Other kinds take the text as it is and leave any conversion to the data set.
    default:
        setValue(text);
    }
}

void Field::setAsFloat(double value)
{
    // A text field gets the number through setAsString, so it gets the same 15-digit text and the
    // size cut: 2.5 becomes "2.5".
    if (fieldKind(m_def.type) == FieldKind::Text)
        setAsString(QString::number(value, 'g', 15));
    else
        setValue(value);
}

bool Field::isNumeric() const
{
    const FieldKind kind = fieldKind(m_def.type);
    return kind == FieldKind::Integer || kind == FieldKind::FloatOrCurrency ||
           kind == FieldKind::BCD;
}

QString Field::displayText(const RegionalSettings& settings) const
{
    return displayText(m_def, value(), settings);
}

QString Field::displayText(const FieldDef& def, const QVariant& value,
                           const RegionalSettings& settings)
{
    if (value.isNull())
        return QString();
    // Currency is tested by its exact type before the kind checks, so it uses the currency format
    // and not the display format.
    if (def.type == FieldType::Currency)
        return formatCurrency(value.toDouble(), settings);
    const FieldKind kind = fieldKind(def.type);
    // Integers go through the number format only when a display format is set; otherwise they fall
    // through to plain text.
    if (kind == FieldKind::FloatOrCurrency || kind == FieldKind::BCD ||
        (kind == FieldKind::Integer && !def.displayFormat.isEmpty()))
        return formatNumber(value.toDouble(), def.displayFormat, settings);
    // Date-times are shown day first, with seconds.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    return value.toString();
}

} // namespace tfx
