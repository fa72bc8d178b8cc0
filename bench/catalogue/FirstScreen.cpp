/*
 * Sums the display-text length of every column in the first ScreenRows rows, or fewer when the
 * model holds fewer, giving 0 for an empty model.
 */
#include "FirstScreen.h"

#include <QAbstractItemModel>

namespace tfx::bench {

qint64 firstScreenTexts(const QAbstractItemModel& model)
{
    qint64 characters = 0;
    const int rows = qMin(ScreenRows, model.rowCount());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            characters += model.data(model.index(r, c), Qt::DisplayRole).toString().size();
    }
    return characters;
}

} // namespace tfx::bench
