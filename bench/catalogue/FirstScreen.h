#pragma once

#include <QtGlobal>

class QAbstractItemModel;

namespace tfx::bench {

// The rows a maximised grid shows at once.
constexpr int ScreenRows = 30;

// Asks the model for the display text of every column of the first rows, as the grid does when
// it paints; returns the number of characters (so that nothing is optimised away).
qint64 firstScreenTexts(const QAbstractItemModel& model);

} // namespace tfx::bench
