#pragma once

#include "ByteView.h"
#include "WmfSetup.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>

class QPainter;

namespace tfx {

// Windows metafiles through libwmf: its player parses the records and calls a device layer of
// ours that draws onto a QPainter (libwmf's "IPA" callbacks). The device layer maps libwmf's
// coordinates back to logical units and draws the window the records set (for a placeable
// metafile, else its header's bounding box) onto the target, as Windows plays a metafile into a
// frame; only a metafile without the placeable header or a window has its drawing's extent
// fill the target.
class WmfFile
{
public:
    struct Info
    {
        QSize size;    // pixels at 96 per inch
        QRectF extent; // libwmf's device coordinates of the drawing
        WmfSetup setup;
    };

    // Raises InvalidPictureData for anything libwmf does not read as a metafile.
    static Info scan(const QByteArray& data);
    // The checks libwmf's header reading leaves out, made before libwmf sees the data.
    static void checkHeader(ByteView data);
    // Plays the records scan kept; draws nothing for data that fails to scan and stops quietly
    // where playing fails.
    static void play(const Info& info, QPainter& painter, const QRectF& target);
};

} // namespace tfx
