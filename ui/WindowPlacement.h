#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tfx {

// Where a window of the given outer size opens: centred on the primary screen's size, then,
// when that puts it on another monitor than the active window's, centred on the active
// window's monitor instead.
QPoint centredOnActiveMonitor(QSize frame, const QRect& primaryScreen, const QRect& activeMonitor);

} // namespace tfx
