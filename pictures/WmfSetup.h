#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace tfx {

// What a Windows metafile's header and records say about its frame, read before libwmf plays
// it. libwmf hands its device layer the logical coordinates less the window origin, times a unit
// size of its own (the DC's pixel_width and pixel_height), less a viewport origin it keeps to
// itself; libwmf plays a copy whose viewport-origin records are made no-ops, so that every point
// maps back to logical units and the frame places the picture the way Windows does.
struct WmfSetup
{
    bool placeable = false;
    QRectF bounds; // the placeable header's bounding box, in logical units
    bool windowOrgSet = false;
    bool windowExtSet = false;
    QSizeF windowExt;    // the first window extent set
    QSizeF viewportExt;  // the first viewport extent set; empty when none
    int mapMode = 1;     // the first mapping mode set (MM_TEXT when none)
    QByteArray playable; // the records as libwmf plays them

    // Walks the records of data (checked by WmfFile::checkHeader) up to the first that is cut
    // short; never throws.
    static WmfSetup read(const QByteArray& data);
    // The picture's size at 96 pixels per inch for a metafile without the placeable header
    // whose records set a window extent; empty when they set none.
    QSize windowSize() const;
};

} // namespace tfx
