/*
 * Draws an image into a target rectangle without smoothing. When the target size and the source
 * image are both unchanged since the last call, the scaled copy kept from that call is reused.
 */
#include "RasterPainter.h"

#include "NearestNeighbour.h"
#include "PictureLimits.h"

#include <QPainter>

namespace tfx {

void RasterPainter::draw(QPainter& painter, const QRect& target, const QImage& image) const
{
    if (image.isNull() || target.isEmpty())
        return;
    painter.save();
    // Smoothing is turned off so that the paint engine's own scaling, used in the oversized
    // branch, also samples the nearest pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (target.size() == image.size()) {
        painter.drawImage(target.topLeft(), image);
    } else if (!PictureLimits::withinPixels(target.width(), target.height())) {
        // Too large to scale into memory: let the paint engine sample it, still unsmoothed.
        painter.drawImage(target, image);
    } else {
        // A different image or a modified one changes cacheKey, and a new target size changes the
        // size, so either one causes a rescale.
        if (m_scaled.size() != target.size() || m_scaledFrom != image.cacheKey()) {
            m_scaled = nearestNeighbourScaled(image, target.size());
            m_scaledFrom = image.cacheKey();
        }
        painter.drawImage(target.topLeft(), m_scaled);
    }
    painter.restore();
}

} // namespace tfx
