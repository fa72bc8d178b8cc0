// Writes the seed corpus of the picture fuzzers: small real files of every format and variant
// the decoders know, made with the same writers as the tests.
#include "BitmapWriter.h"
#include "ByteWriter.h"
#include "JpegWriter.h"
#include "MetafileWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

using namespace tfx::test;

namespace {

// Creates the folder on each call; a file that fails to open is skipped silently and shows only as
// a missing seed.
void save(const QString& folder, const QString& name, const QByteArray& data)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

// Builds an indexed image whose pixel indices run along diagonals: pixel (2, 1) gets index 11
// modulo the number of colours.
QImage paletted(int width, int height, int colours)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.append(qRgb((i * 97) % 256, (i * 57) % 256, (i * 13) % 256));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x * 3 + y * 5) % colours));
    }
    return image;
}

// Hand-built 6 by 4 bitmap with compression 1 and a four-entry palette. The compressed bytes are
// written as given, and the pixels start after the 14-byte file header, the 40-byte info header
// and 16 bytes of palette.
QByteArray runLength8()
{
    ByteWriter bits;
    bits.u8(6).u8(1).u8(0).u8(0).u8(0).u8(3).u8(2).u8(3).u8(1).u8(0).u8(0).u8(0);
    bits.u8(0).u8(2).u8(2).u8(1).u8(2).u8(3).u8(0).u8(1);
    ByteWriter w;
    // The file size and reserved fields are written as zero; only the pixel offset is filled in.
    w.u8('B').u8('M').u32(0).u32(0).u32(14 + 40 + 16);
    w.u32(40).i32(6).i32(4).u16(1).u16(8).u32(1).u32(bits.size()).i32(0).i32(0).u32(4).u32(0);
    w.u32(0).u32(0xff0000).u32(0x00ff00).u32(0x0000ff).bytes(bits.data());
    return w.data();
}

// Hand-built 5 by 2 bitmap at 4 bits with compression 2, carrying a full 16-entry palette of 64
// bytes.
QByteArray runLength4()
{
    ByteWriter bits;
    bits.u8(5).u8(0x12).u8(0).u8(0).u8(0).u8(3).u8(0x31).u8(0x20).u8(0).u8(1);
    ByteWriter w;
    w.u8('B').u8('M').u32(0).u32(0).u32(14 + 40 + 64);
    w.u32(40).i32(5).i32(2).u16(1).u16(4).u32(2).u32(bits.size()).i32(0).i32(0).u32(0).u32(0);
    // i * 0x101010 puts the same value in each colour byte, so index 2 gives 0x202020.
    for (int i = 0; i < 16; ++i)
        w.u32(quint32(i * 0x101010));
    w.bytes(bits.data());
    return w.data();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Seeds go under the first argument, else under a corpus folder in the working directory, with
    // one subfolder per format.
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("corpus");
    const QImage sample = samplePicture(48, 32);

    const QString jpeg = root + QStringLiteral("/jpeg");
    save(jpeg, "baseline.jpg", JpegWriter::encode(sample));
    save(jpeg, "progressive.jpg", JpegWriter::encode(sample, JpegWriter::Kind::Colour, true));
    save(jpeg, "greyscale.jpg", JpegWriter::encode(sample, JpegWriter::Kind::Greyscale));
    save(jpeg, "greyscale-progressive.jpg",
         JpegWriter::encode(sample, JpegWriter::Kind::Greyscale, true));
    save(jpeg, "cmyk.jpg", JpegWriter::encode(sample, JpegWriter::Kind::Cmyk));
    // A 9 by 7 picture is not a multiple of 8 on either side.
    save(jpeg, "tiny-low-quality.jpg",
         JpegWriter::encode(samplePicture(9, 7), JpegWriter::Kind::Colour, false, 20));

    const QString bitmap = root + QStringLiteral("/bitmap");
    // Widths 19, 13 and 17 leave each row short of a 4-byte boundary, so row padding is exercised.
    // The 8-bit image fills only 200 of its 256 palette entries; the rest are written black.
    save(bitmap, "1bit.bmp", BitmapWriter::bmp(paletted(19, 5, 2), 1));
    save(bitmap, "4bit.bmp", BitmapWriter::bmp(paletted(13, 7, 16), 4));
    save(bitmap, "8bit.bmp", BitmapWriter::bmp(paletted(17, 9, 200), 8));
    save(bitmap, "16bit.bmp", BitmapWriter::bmp(sample, 16));
    save(bitmap, "16bit-565.bmp", BitmapWriter::bmp565(sample));
    save(bitmap, "24bit.bmp", BitmapWriter::bmp(sample, 24));
    save(bitmap, "24bit-top-down.bmp", BitmapWriter::bmp(sample, 24, true));
    save(bitmap, "32bit.bmp", BitmapWriter::bmp(sample, 32));
    save(bitmap, "rle8.bmp", runLength8());
    save(bitmap, "rle4.bmp", runLength4());
    // The last argument is the header size: 12 writes the core header, while 64 and 24 write the
    // longer header cut to that many bytes.
    save(bitmap, "os2-core-8bit.bmp", BitmapWriter::os2Bmp(paletted(17, 9, 200), 8, 12));
    save(bitmap, "os2-core-24bit.bmp", BitmapWriter::os2Bmp(sample, 24, 12));
    save(bitmap, "os2-v2-4bit.bmp", BitmapWriter::os2Bmp(paletted(13, 7, 16), 4, 64));
    save(bitmap, "os2-v2-short-1bit.bmp", BitmapWriter::os2Bmp(paletted(19, 5, 2), 1, 24));

    const QString icon = root + QStringLiteral("/icon");
    // A transparent top row gives the icon mask set bits; one half-transparent pixel in the 32-bit
    // copy gives real alpha.
    QImage masked = samplePicture(16, 16).convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < 16; ++x)
        masked.setPixel(x, 0, qRgba(0, 0, 0, 0));
    QImage alpha = masked;
    alpha.setPixel(5, 5, qRgba(200, 0, 0, 100));
    save(icon, "three-depths.ico", BitmapWriter::ico({{masked, 8}, {masked, 24}, {alpha, 32}}));
    save(icon, "png.ico", BitmapWriter::ico({{masked, 32, true}}));

    const QString emf = root + QStringLiteral("/emf");
    EmfWriter shapes(QRect(0, 0, 2000, 1500));
    shapes.createBrush(1, 0x0000ff).select(1).createPen(2, 0, 2, 0).select(2);
    shapes.rectangle(QRect(2, 2, 30, 20)).ellipse(QRect(34, 2, 28, 20));
    shapes.polygon16({{2, 46}, {17, 26}, {32, 46}}).polyline16({{34, 26}, {48, 46}, {62, 26}});
    save(emf, "shapes.emf", shapes.finish());
    EmfWriter mapped(QRect(0, 0, 2000, 1500));
    // Mode 8 is the anisotropic mode in WmfSetup's list. The clip covers half of the 1000-unit
    // window, and the saved state is restored before switching to mode 3.
    mapped.mapMode(8).windowExt(1000, 1000).viewportExt(64, 48).saveDc();
    mapped.intersectClip(QRect(0, 0, 500, 1000)).createBrush(1, 0x00ff00).select(1);
    mapped.rectangle(QRect(0, 0, 1000, 1000)).restoreDc(-1).mapMode(3);
    mapped.createFont(2, -300, QStringLiteral("Liberation Sans")).select(2);
    mapped.textColour(0).backgroundMode(2).textOut(QPoint(100, -200), QStringLiteral("Tx"),
                                                   {150, 150});
    save(emf, "mapped-clipped-text.emf", mapped.finish());
    EmfWriter bitmapEmf(QRect(0, 0, 2000, 1500));
    bitmapEmf.stretchDib(QRect(0, 0, 64, 48), {{0xff0000, 0x00ff00}, {0x0000ff, 0xffffff}});
    save(emf, "bitmap.emf", bitmapEmf.finish());
    EmfWriter stock(QRect(0, 0, 2000, 1500));
    // The payload is passed with its length, 32, because it contains zero bytes that would end a
    // plain C string.
    stock.comment(QByteArray("EMF+\x01\x40\x01\0\x1c\0\0\0\x10\0\0\0\x02\x10\xc0\xdb"
                             "\x01\0\0\0\x60\0\0\0\x60\0\0\0",
                             32));
    stock.select(0x80000004u).select(0x80000008u).rectangle(QRect(2, 2, 30, 20));
    stock.select(0x80000001u).select(0x80000006u).ellipse(QRect(34, 2, 28, 20));
    stock.createFont(1, -20, QStringLiteral("Liberation Sans"), 400, 204).select(1);
    stock.textOutA(QPoint(4, 30), QByteArray("\xcf\xf0\xe8")).select(0x8000000du);
    save(emf, "stock-objects-emfplus-charset.emf", stock.finish());

    const QString wmf = root + QStringLiteral("/wmf");
    WmfWriter placeable(QRect(0, 0, 2000, 1500), 1000, 8);
    // 0x020B and 0x020C are the window origin and extent codes WmfSetup reads. Parameters go y
    // first, so the window is 2000 by 1500, like the rectangle given to the writer.
    placeable.record(0x020B, {0, 0}).record(0x020C, {1500, 2000});
    placeable.createBrush(0x0000ff).select(0).createPen(0, 20, 0).select(1);
    placeable.rectangle(QRect(100, 100, 800, 600)).ellipse(QRect(1100, 100, 800, 600));
    placeable.polygon({{100, 1400}, {500, 800}, {900, 1400}})
        .polyline({{1100, 800}, {1500, 1400}, {1900, 800}});
    placeable.createFont(200, QStringLiteral("Liberation Sans"))
        .select(2)
        .textOut(QPoint(1000, 1000), "WMF");
    placeable.deleteObject(0);
    save(wmf, "placeable.wmf", placeable.finish());
    WmfWriter framed(QRect(0, 0, 2000, 1000), 1000, 4);
    // A negative window height flips the y axis, and windowSize takes its magnitude. The clip
    // starts at the window origin, and two overlapping exclusions cut holes in it.
    framed.windowOrg(1000, 1000).windowExt(2000, -1000).intersectClip(QRect(1000, 0, 2000, 1000));
    framed.excludeClip(QRect(1200, 100, 300, 300)).excludeClip(QRect(1400, 200, 300, 300));
    framed.createBrush(0x00ff00).select(0).rectangle(QRect(1000, 0, 2000, 1000));
    framed.createFont(200, QStringLiteral("Liberation Sans"), 204).select(1);
    framed.textOut(QPoint(1100, 500), "\xcf\xf0\xe8");
    save(wmf, "window-clip-charset.wmf", framed.finish());
    WmfWriter plain(2);
    // WmfSetup::read turns the viewport-origin record into a no-op. windowSize gives 200 by 100
    // pixels, since mode 8 scales each axis by 0.2.
    plain.mapMode(8).windowOrg(0, 0).windowExt(1000, 500).viewportOrg(10, 20).viewportExt(200, 100);
    plain.createBrush(0x0000ff).select(0).ellipse(QRect(100, 100, 800, 300));
    save(wmf, "no-header-viewport.wmf", plain.finish());
    return 0;
}
