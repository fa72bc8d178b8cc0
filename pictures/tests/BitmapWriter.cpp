/*
 * Builds Windows bitmap, OS/2 bitmap and icon files byte by byte from QImages for the tests.
 * Shared helpers write the 40-byte info header, a palette of blue-green-red-zero entries, and rows
 * padded to four bytes, bottom row first unless asked otherwise. withFileHeader then adds the
 * 14-byte file header in front, with the total size and the pixel offset. Paletted depths need an
 * indexed image, because their rows are written from pixelIndex.
 */
#include "BitmapWriter.h"

#include "ByteWriter.h"

#include <QBuffer>

namespace tfx::test {

namespace {

// Row length is rounded up to whole 32-bit words: 19 pixels at 1 bit take 3 bytes, padded to 4; 17
// at 8 bits are padded to 20.
qint64 rowBytes(int width, int bitCount)
{
    return ((qint64(width) * bitCount + 31) / 32) * 4;
}

void header(ByteWriter& w, const QImage& image, int bitCount, int height, quint32 compression,
            int colours)
{
    // Planes are 1 and the image size field is 0; 3780 pixels per metre is about 96 per inch.
    w.u32(40).i32(image.width()).i32(height).u16(1).u16(bitCount).u32(compression);
    w.u32(0).i32(3780).i32(3780).u32(colours).u32(0);
}

void palette(ByteWriter& w, const QImage& image, int colours)
{
    for (int i = 0; i < colours; ++i) {
        // Entries past the image's own table are written black, so the palette always has the
        // requested number of entries.
        const QRgb c = i < image.colorCount() ? image.color(i) : qRgb(0, 0, 0);
        w.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
    }
}

void pixels(ByteWriter& w, const QImage& image, int bitCount, bool topDown)
{
    const qint64 stride = rowBytes(image.width(), bitCount);
    for (int row = 0; row < image.height(); ++row) {
        // Rows are bottom-up unless topDown is set, and the sign of the header's height has to
        // agree.
        const int y = topDown ? row : image.height() - 1 - row;
        QByteArray line(stride, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            switch (bitCount) {
            case 1:
                // The most significant bit is the leftmost pixel; in the 4-bit case the even pixel
                // takes the high nibble.
                line[x / 8] = char(line[x / 8] | (image.pixelIndex(x, y) << (7 - x % 8)));
                break;
            case 4:
                line[x / 2] = char(line[x / 2] | (image.pixelIndex(x, y) << (x % 2 ? 0 : 4)));
                break;
            case 8:
                line[x] = char(image.pixelIndex(x, y));
                break;
            case 16: {
                // Five bits per channel with red highest, leaving the top bit clear.
                const int v = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                line[2 * x] = char(v & 0xff);
                line[2 * x + 1] = char(v >> 8);
                break;
            }
            case 24:
                line[3 * x] = char(qBlue(c));
                line[3 * x + 1] = char(qGreen(c));
                line[3 * x + 2] = char(qRed(c));
                break;
            case 32:
                line[4 * x] = char(qBlue(c));
                line[4 * x + 1] = char(qGreen(c));
                line[4 * x + 2] = char(qRed(c));
                line[4 * x + 3] = char(qAlpha(c));
                break;
            }
        }
        w.bytes(line);
    }
}

// The 14-byte header goes first, so pixelsAt, measured within dib, moves on by 14.
QByteArray withFileHeader(const QByteArray& dib, qint64 pixelsAt)
{
    ByteWriter w;
    w.u8('B').u8('M').u32(14 + dib.size()).u16(0).u16(0).u32(14 + pixelsAt);
    w.bytes(dib);
    return w.data();
}

} // namespace

QByteArray BitmapWriter::packedDib(const QImage& image, int bitCount, bool iconHeight)
{
    ByteWriter w;
    // Depths up to 8 carry a full table of 2^bitCount entries; deeper ones carry none.
    const int colours = bitCount <= 8 ? (1 << bitCount) : 0;
    // Icons record twice the height, covering the colour rows and the mask that follows them.
    header(w, image, bitCount, iconHeight ? image.height() * 2 : image.height(), 0, colours);
    palette(w, image, colours);
    pixels(w, image, bitCount, false);
    return w.data();
}

QByteArray BitmapWriter::bmp(const QImage& image, int bitCount, bool topDown)
{
    ByteWriter w;
    const int colours = bitCount <= 8 ? (1 << bitCount) : 0;
    // A negative height marks rows stored top row first.
    header(w, image, bitCount, topDown ? -image.height() : image.height(), 0, colours);
    palette(w, image, colours);
    const qint64 pixelsAt = w.size();
    pixels(w, image, bitCount, topDown);
    return withFileHeader(w.data(), pixelsAt);
}

QByteArray BitmapWriter::os2Bmp(const QImage& image, int bitCount, int headerSize)
{
    ByteWriter w;
    const int colours = bitCount <= 8 ? (1 << bitCount) : 0;
    if (headerSize == 12) {
        // The core header holds 16-bit dimensions, and its palette entries are three bytes each.
        w.u32(12).u16(image.width()).u16(image.height()).u16(1).u16(bitCount);
        for (int i = 0; i < colours; ++i) {
            const QRgb c = i < image.colorCount() ? image.color(i) : qRgb(0, 0, 0);
            w.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
        }
    } else {
        // cbFix, cx, cy, cPlanes, cBitCount, then the optional fields: no compression, image
        // bytes, resolution, colours used and important, and the rest at zero.
        ByteWriter fields;
        fields.u32(headerSize).i32(image.width()).i32(image.height()).u16(1).u16(bitCount);
        fields.u32(0).u32(rowBytes(image.width(), bitCount) * image.height()).i32(3780).i32(3780);
        fields.u32(colours).u32(colours);
        // Padding to 64 bytes and then cutting to headerSize gives the shorter headers: 24 keeps
        // everything up to the image byte count.
        fields.zeros(64 - fields.size());
        w.bytes(fields.data().left(headerSize));
        palette(w, image, colours);
    }
    const qint64 pixelsAt = w.size();
    pixels(w, image, bitCount, false);
    return withFileHeader(w.data(), pixelsAt);
}

QByteArray BitmapWriter::bmp565(const QImage& image)
{
    ByteWriter w;
    // Compression 3, with the three masks right after the header, gives a 5-6-5 layout, unlike the
    // 5-5-5 layout bmp writes at 16 bits.
    header(w, image, 16, image.height(), 3, 0);
    w.u32(0xf800).u32(0x07e0).u32(0x001f);
    const qint64 pixelsAt = w.size();
    const qint64 stride = rowBytes(image.width(), 16);
    for (int row = 0; row < image.height(); ++row) {
        const int y = image.height() - 1 - row;
        QByteArray line(stride, '\0');
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int v = ((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3);
            line[2 * x] = char(v & 0xff);
            line[2 * x + 1] = char(v >> 8);
        }
        w.bytes(line);
    }
    return withFileHeader(w.data(), pixelsAt);
}

QByteArray BitmapWriter::ico(const QList<IconImage>& images)
{
    QList<QByteArray> blobs;
    for (const IconImage& entry : images) {
        if (entry.png) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            entry.image.save(&buffer, "PNG");
            blobs.append(png);
            continue;
        }
        QImage colour = entry.image;
        if (entry.bitCount == 8)
            colour = entry.image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        ByteWriter w;
        w.bytes(packedDib(colour, entry.bitCount, true));
        const qint64 maskStride = rowBytes(entry.image.width(), 1);
        for (int row = 0; row < entry.image.height(); ++row) {
            const int y = entry.image.height() - 1 - row;
            QByteArray line(maskStride, '\0');
            for (int x = 0; x < entry.image.width(); ++x) {
                // A mask bit is set where the source pixel is fully transparent, and rows are
                // padded like any 1-bit row.
                if (qAlpha(entry.image.pixel(x, y)) == 0)
                    line[x / 8] = char(line[x / 8] | (1 << (7 - x % 8)));
            }
            w.bytes(line);
        }
        blobs.append(w.data());
    }
    ByteWriter w;
    // Directory: reserved 0, type 1 and the count, then one 16-byte entry per image. Data starts
    // after the entries, so three images put the first at 54.
    w.u16(0).u16(1).u16(int(images.size()));
    qint64 offset = 6 + 16 * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage& image = images[i].image;
        // Sizes of 256 and over are stored as 0.
        w.u8(image.width() >= 256 ? 0 : image.width())
            .u8(image.height() >= 256 ? 0 : image.height());
        w.u8(0).u8(0).u16(1).u16(images[i].bitCount).u32(blobs[i].size()).u32(offset);
        offset += blobs[i].size();
    }
    for (const QByteArray& blob : blobs)
        w.bytes(blob);
    return w.data();
}

} // namespace tfx::test
