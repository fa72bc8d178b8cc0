#pragma once

#include "ColourDepth.h"
#include "PictureKind.h"

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace tfx {

// The content of a loaded picture. Pictures are immutable once loaded; a JPEG decodes its
// pixels on first use and keeps them.
class Graphic
{
public:
    virtual ~Graphic();

    virtual PictureKind kind() const = 0;
    virtual QSize size() const = 0;
    virtual bool isEmpty() const;
    // Prepares the pixels for drawing; only JPEGs have work to do (and errors to raise) here.
    virtual void decode(ColourDepth depth) const;
    // The picture as pixels at its own size.
    virtual QImage image(ColourDepth depth) const = 0;
    // Draws the picture filling target; raster pictures are scaled by dropping pixels.
    virtual void draw(QPainter& painter, const QRect& target, ColourDepth depth) const = 0;
};

} // namespace tfx
