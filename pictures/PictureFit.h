#pragma once

#include <QRect>
#include <QSize>

namespace tfx {

// Where a picture of the given size is drawn in an area of the given client size: at its own
// size when it fits, otherwise reduced keeping its proportions; centred either way. Never enlarged.
QRect fitRect(QSize picture, QSize area);

// The open-picture dialog's preview: fitted and centred like fitRect, but enlarged too.
QRect previewFitRect(QSize picture, QSize area);

} // namespace tfx
