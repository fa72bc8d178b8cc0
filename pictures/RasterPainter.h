#pragma once

#include <QImage>
#include <QRect>

class QPainter;

namespace tfx {

// Draws pixels into a target rectangle, scaled by dropping or repeating pixels, keeping the last
// scaled copy because a window repaints the same size again and again.
class RasterPainter
{
public:
    void draw(QPainter& painter, const QRect& target, const QImage& image) const;

private:
    mutable QImage m_scaled;
    mutable qint64 m_scaledFrom = 0;
};

} // namespace tfx
