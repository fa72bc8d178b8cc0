#pragma once

#include <QByteArray>
#include <QImage>

namespace tfx::test {

// Writes Windows bitmap files and icon files from QImages, the way common encoders do.
struct BitmapWriter
{
    // bitCount 1, 4, 8 (palette from the image's colour table, an Indexed8 image), 16 (5-5-5),
    // 24 or 32; topDown writes a negative height.
    static QByteArray bmp(const QImage& image, int bitCount, bool topDown = false);
    // 16-bit 5-6-5 with BI_BITFIELDS masks after the header.
    static QByteArray bmp565(const QImage& image);
    // An OS/2 bitmap: headerSize 12 writes the 1.x core header (16-bit sizes, RGB triples),
    // 16 to 64 an OS/2 2.x header cut after that many bytes. bitCount 1, 4, 8 or 24.
    static QByteArray os2Bmp(const QImage& image, int bitCount, int headerSize);
    // A packed device-independent bitmap (header, colour table, pixels) without the file header.
    static QByteArray packedDib(const QImage& image, int bitCount, bool iconHeight = false);

    struct IconImage
    {
        QImage image; // ARGB32; alpha 0 becomes a set mask bit
        int bitCount; // 8, 24 or 32
        bool png = false;
    };
    static QByteArray ico(const QList<IconImage>& images);
};

} // namespace tfx::test
