#pragma once

#include "EmfFile.h"

#include <QRectF>

class QPainter;

namespace tfx {

// Our own player of the common enhanced-metafile records onto a QPainter: mapping modes,
// window and viewport, world transforms, pens, brushes, fonts and text, rectangles, ellipses,
// arcs, polygons, polylines, Béziers, paths, clipping, regions and bitmaps. The metafile's frame
// fills target. Records it does not know are skipped; a damaged record draws nothing.
class EmfPlayer
{
public:
    static void play(ByteView data, const EmfHeader& header, QPainter& painter,
                     const QRectF& target);
};

} // namespace tfx
