/*
 * Holds decoded pixels and draws them through a RasterPainter that caches scaled copies; depth is
 * ignored.
 */
#include "RasterGraphic.h"

namespace tfx {

RasterGraphic::RasterGraphic(PictureKind kind, QImage image)
    : m_kind(kind), m_image(std::move(image))
{}

void RasterGraphic::draw(QPainter& painter, const QRect& target, ColourDepth) const
{
    m_painter.draw(painter, target, m_image);
}

} // namespace tfx
