#pragma once

#include <QList>
#include <QStringList>

namespace tfx {

class DataSet;
struct RegionalSettings;

namespace test {

// The fields a row of the product grid shows, in the grid's order, then the data fields it
// does not show.
QStringList shownFields();

// Every row of the product query as the grid shows it: the text of each of shownFields().
QList<QStringList> gridTexts(DataSet& products, const RegionalSettings& settings);

} // namespace test
} // namespace tfx
