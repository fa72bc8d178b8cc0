#pragma once

#include <QImage>
#include <QSize>

namespace tfx {

// Scales by repeating or dropping whole pixels, with no smoothing: target pixel x takes source
// pixel x * sourceWidth / targetWidth (integer division), and likewise for rows. The result keeps
// the source's format, colour table included.
QImage nearestNeighbourScaled(const QImage& source, QSize target);

} // namespace tfx
