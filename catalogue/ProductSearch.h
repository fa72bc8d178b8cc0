#pragma once

#include <QString>
#include <QStringList>

namespace tfx {

// The three ways of narrowing the product list, each a filter line and an order line that take
// the places of lines 3 and 4 of the product query.
enum class SearchMode
{
    Description,
    Code,
    Reference
};

// Encloses text in single quotes, doubling every quote inside it: 50% D'ALVA -> '50% D''ALVA'.
QString quote(const QString& text);

// The filter line of a search with the box's text, used as typed.
QString searchFilterLine(SearchMode mode, const QString& text);
// The filter line of the reset run when a box is entered.
QString resetFilterLine();
QString orderLine(SearchMode mode);

// The places of the filter and order lines in the product query's text.
constexpr int FilterLine = 3;
constexpr int OrderLine = 4;

// Puts `filter` and `order` in the places of the filter and order lines of `sql`, as a search
// does: deletes the filter line, then the order line that moved up into its place, and appends
// the two. A text too short to hold both fails before any change, as the list fails to delete
// at the filter line's index.
void replaceSearchLines(QStringList& sql, const QString& filter, const QString& order);

} // namespace tfx
