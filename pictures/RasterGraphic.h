#pragma once

#include "Graphic.h"
#include "RasterPainter.h"

namespace tfx {

// A picture held as pixels: a bitmap or an icon.
class RasterGraphic : public Graphic
{
public:
    RasterGraphic(PictureKind kind, QImage image);

    PictureKind kind() const override { return m_kind; }
    QSize size() const override { return m_image.size(); }
    QImage image(ColourDepth) const override { return m_image; }
    void draw(QPainter& painter, const QRect& target, ColourDepth) const override;

private:
    PictureKind m_kind;
    QImage m_image;
    RasterPainter m_painter;
};

} // namespace tfx
