#pragma once

#include "ByteView.h"

#include <QImage>
#include <QList>
#include <QRgb>

namespace tfx {

// The description of a device-independent bitmap: its header, bit masks and colour table.
struct DibInfo
{
    int width = 0;
    int height = 0; // always positive; topDown tells the row order
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = 0;
    quint32 masks[3] = {}; // red, green, blue for 16 and 32 bits per pixel
    QList<QRgb> palette;   // 256 entries for up to 8 bits per pixel, unused entries black
    qint64 infoBytes = 0;  // header, masks and colour table together
};

// Our own validating reader of device-independent bitmaps, used by bitmap files, icons and the
// bitmaps inside metafiles. Anything that is not a valid bitmap, a truncated one included,
// raises InvalidPictureData; a bitmap over the pixel budget raises EInvalidGraphic.
class DibDecoder
{
public:
    enum class ColourTable
    {
        Rgb,
        PaletteIndices
    };

    static DibInfo parseInfo(ByteView info, ColourTable table = ColourTable::Rgb);
    // Premultiplied keeps the fourth byte of 32-bit pixels as premultiplied alpha (AlphaBlend).
    enum class Alpha
    {
        Ignore,
        Premultiplied
    };

    static QImage decodePixels(const DibInfo& info, ByteView bits, Alpha alpha = Alpha::Ignore);
    // A packed bitmap: the pixels follow the colour table.
    static QImage decodePacked(ByteView packed, ColourTable table = ColourTable::Rgb);
    // Bytes of one uncompressed row, padded to four bytes.
    static qint64 rowBytes(int width, int bitCount);

private:
    static QImage decodeUncompressed(const DibInfo& info, ByteView bits, Alpha alpha);
    static QImage decodeRunLength(const DibInfo& info, ByteView bits);
};

} // namespace tfx
