/*
 * Computes where a window opens: centred on the primary screen, or centred on the active window's
 * monitor when the primary placement's centre falls outside that monitor.
 */
#include "WindowPlacement.h"

namespace tfx {

namespace {
QPoint centredOn(QSize frame, const QRect& screen)
{
    return screen.topLeft() +
           QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
}
} // namespace

QPoint centredOnActiveMonitor(QSize frame, const QRect& primaryScreen, const QRect& activeMonitor)
{
    const QPoint onPrimary = centredOn(frame, primaryScreen);
    // An empty active monitor keeps the primary placement.
    if (activeMonitor.isEmpty() || activeMonitor.contains(QRect(onPrimary, frame).center()))
        return onPrimary;
    return centredOn(frame, activeMonitor);
}

} // namespace tfx
