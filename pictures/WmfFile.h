#pragma once

#include "ByteView.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>

class QPainter;

namespace tfx {

// Windows metafiles through libwmf: its player parses the records and calls a device layer of
// ours that draws onto a QPainter (libwmf's "IPA" callbacks). libwmf keeps its own mapping
// modes, window and viewport, and hands the device layer coordinates of its own; the drawing's
// extents as libwmf measures them fill the target.
class WmfFile
{
public:
    struct Info
    {
        QSize size;    // pixels at 96 per inch
        QRectF extent; // libwmf's device coordinates of the drawing
    };

    // Raises InvalidPictureData for anything libwmf does not read as a metafile.
    static Info scan(const QByteArray& data);
    // The checks libwmf's header reading leaves out, made before libwmf sees the data.
    static void checkHeader(ByteView data);
    // Draws nothing for data that fails to scan; stops quietly where playing fails.
    static void play(const QByteArray& data, const Info& info, QPainter& painter,
                     const QRectF& target);
};

} // namespace tfx
