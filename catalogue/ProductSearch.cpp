/*
 * Builds the SQL lines that narrow and order the product query and swaps them into its text.
 * searchFilterLine and orderLine each produce one line, quote escapes the typed text, and
 * replaceSearchLines drops the old pair and appends the new one.
 */
#include "ProductSearch.h"

#include "Exception.h"

namespace tfx {

QString quote(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString searchFilterLine(SearchMode mode, const QString& text)
{
    switch (mode) {
    case SearchMode::Description:
        // The % signs are added before quoting, so a % or _ the user types still acts as a LIKE
        // wildcard: 50% D'ALVA becomes '%50% D''ALVA%'.
        return QStringLiteral("AND Descricao LIKE ") + quote(u'%' + text + u'%');
    case SearchMode::Code:
        return QStringLiteral("AND Produto = ") + quote(text);
    case SearchMode::Reference:
        return QStringLiteral("AND Referencia LIKE ") + quote(u'%' + text + u'%');
    }
    // Reached only for a value outside the three enumerators.
    return resetFilterLine();
}

QString resetFilterLine()
{
    return QStringLiteral("AND 1 = 1");
}

QString orderLine(SearchMode mode)
{
    switch (mode) {
    case SearchMode::Description:
        return QStringLiteral("ORDER BY Descricao");
    case SearchMode::Code:
        return QStringLiteral("ORDER BY Produto");
    case SearchMode::Reference:
        return QStringLiteral("ORDER BY Referencia");
    }
    return QString();
}

void replaceSearchLines(QStringList& sql, const QString& filter, const QString& order)
{
    // Both deletions are at the filter line's index: that is the index a short text reports.
    if (sql.size() <= OrderLine)
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(FilterLine));
    sql.removeAt(FilterLine);
    sql.removeAt(FilterLine);
    // Appending puts the new pair back in the old places only while the filter and order lines
    // were the last two lines.
    sql.append(filter);
    sql.append(order);
}

} // namespace tfx
