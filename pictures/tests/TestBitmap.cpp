/*
 * Tests the bitmap decoder behind Picture::fromData. Generated BMPs are compared with Qt's reader,
 * OS/2 bitmaps with their source pixels or with ImageMagick's output, and hand-built run-length
 * files check runs, absolute runs and deltas. Damaged or oversized files must throw
 * EInvalidGraphic with a fixed message. Each data function builds its files in memory with the
 * test writers, and the matching test fetches and decodes them.
 */
#include "TestBitmap.h"

#include "BitmapWriter.h"
#include "ByteWriter.h"
#include "Exception.h"
#include "ExternalTool.h"
#include "JpegWriter.h"
#include "Picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tfx {

namespace {

// Palette entry i is (97i, 57i, 13i) mod 256; pixel (x,y) takes index (3x+5y) mod colours, so
// (1,1) with 16 colours gets 8.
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

// Qt widens 5-bit channels by shifting (31 becomes 248); ours scales them (31 becomes 255).
void compareWithQt(const QByteArray& file, int tolerance = 0)
{
    const QImage ours = Picture::fromData(PictureFormat::Bitmap, file).image();
    const QImage qt = QImage::fromData(file, "BMP");
    QVERIFY(!qt.isNull());
    QCOMPARE(ours.size(), qt.size());
    const QImage a = ours.convertToFormat(QImage::Format_RGB32);
    const QImage b = qt.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Channels are compared one by one after conversion to RGB32, so alpha plays no part.
            if (qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance ||
                qAbs(qBlue(p) - qBlue(q)) > tolerance) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 against Qt's %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(a.pixel(x, y), 8, 16)
                                     .arg(b.pixel(x, y), 8, 16)));
            }
        }
    }
}

// An 8-bit run-length bitmap of 6 x 4 pixels: runs, an absolute run and line ends; with a delta
// the last row jumps over pixels, which stay colour 0 (Qt leaves them undefined).
QByteArray rle8Bitmap(bool delta)
{
    test::ByteWriter bits;
    // Rows run bottom-up. A pair of count and index is a run; 0,0 ends a line, 0,1 ends the
    // bitmap, 0,2,dx,dy is a delta, and 0,n starts n literal indices (six here, an even count, so
    // no pad byte).
    bits.u8(6).u8(1).u8(0).u8(0);                                     // row 0: six of colour 1
    bits.u8(0).u8(6).u8(2).u8(3).u8(1).u8(1).u8(2).u8(3).u8(0).u8(0); // row 1: absolute run
    if (delta) {
        bits.u8(0).u8(2).u8(2).u8(1); // delta: 2 right, 1 up
        bits.u8(2).u8(3).u8(0).u8(1); // two of colour 3, end of bitmap
    } else {
        bits.u8(6).u8(2).u8(0).u8(0).u8(6).u8(3).u8(0).u8(1); // rows 2 and 3, end of bitmap
    }
    test::ByteWriter w;
    // Pixels start at 70, after the file header, the 40-byte header and a four-entry palette;
    // compression 1 is 8-bit run-length, with four colours used.
    w.u8('B').u8('M').u32(0).u32(0).u32(14 + 40 + 16);
    w.u32(40).i32(6).i32(4).u16(1).u16(8).u32(1).u32(bits.size()).i32(0).i32(0).u32(4).u32(0);
    w.u32(0x000000).u32(0xff0000).u32(0x00ff00).u32(0x0000ff);
    w.bytes(bits.data());
    return w.data();
}

QByteArray rle4Bitmap()
{
    test::ByteWriter bits;
    // A run alternates the two nibbles of its byte; the absolute run packs five nibbles into three
    // bytes and adds one zero byte to reach a word boundary, and 0,1 then ends the bitmap.
    bits.u8(5).u8(0x12).u8(0).u8(0);                               // row 0: 1 2 1 2 1
    bits.u8(0).u8(5).u8(0x31).u8(0x21).u8(0x30).u8(0).u8(0).u8(1); // row 1: absolute 3 1 2 1 3
    test::ByteWriter w;
    w.u8('B').u8('M').u32(0).u32(0).u32(14 + 40 + 64);
    // Compression 2 is 4-bit run-length; a colour count of 0 means the full 16 grey entries
    // written below.
    w.u32(40).i32(5).i32(2).u16(1).u16(4).u32(2).u32(bits.size()).i32(0).i32(0).u32(0).u32(0);
    for (int i = 0; i < 16; ++i)
        w.u32(quint32(i * 0x101010));
    w.bytes(bits.data());
    return w.data();
}

// The picture an OS/2 bitmap of that depth holds: its own palette for up to 8 bits.
QImage os2Source(int bitCount)
{
    // Odd widths leave partial bytes and row padding at 1, 4 and 8 bits, and the palette has the
    // full 2^bitCount entries.
    if (bitCount <= 8)
        return paletted(bitCount == 1 ? 19 : 23, 13, 1 << bitCount);
    return test::samplePicture(21, 17);
}

void compareExactly(const QImage& ours, const QImage& expected)
{
    QCOMPARE(ours.size(), expected.size());
    const QImage a = ours.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(a.pixel(x, y), 8, 16)
                                     .arg(b.pixel(x, y), 8, 16)));
            }
        }
    }
}

} // namespace

void TestBitmap::decodesLikeQt_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("tolerance");
    // An odd width of 37 makes 24-bit rows of 111 bytes, padded to 112.
    const QImage colour = test::samplePicture(37, 23);
    QTest::newRow("1 bit") << test::BitmapWriter::bmp(paletted(33, 9, 2), 1) << 0;
    QTest::newRow("4 bits") << test::BitmapWriter::bmp(paletted(13, 7, 16), 4) << 0;
    QTest::newRow("8 bits") << test::BitmapWriter::bmp(paletted(31, 11, 200), 8) << 0;
    // 7 is the largest gap the two widenings can give: 31 becomes 255 against 248, and smaller
    // values differ by less.
    QTest::newRow("16 bits 5-5-5") << test::BitmapWriter::bmp(colour, 16) << 7;
    QTest::newRow("16 bits 5-6-5 bit fields") << test::BitmapWriter::bmp565(colour) << 7;
    QTest::newRow("24 bits") << test::BitmapWriter::bmp(colour, 24) << 0;
    QTest::newRow("24 bits top-down") << test::BitmapWriter::bmp(colour, 24, true) << 0;
    QTest::newRow("32 bits") << test::BitmapWriter::bmp(colour, 32) << 0;
}

void TestBitmap::decodesLikeQt()
{
    QFETCH(QByteArray, file);
    QFETCH(int, tolerance);
    compareWithQt(file, tolerance);
}

void TestBitmap::decodesRunLengthLikeQt_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("8-bit runs") << rle8Bitmap(false);
    QTest::newRow("4-bit runs") << rle4Bitmap();
}

void TestBitmap::decodesRunLengthLikeQt()
{
    QFETCH(QByteArray, file);
    compareWithQt(file);
}

void TestBitmap::runLengthDeltaSkipsPixels()
{
    // With the delta, bitmap row 3 (image row 0) gets blue at x 2 and 3, row 2 is skipped whole,
    // and row 0 keeps its red run at image row 3.
    const QImage image = Picture::fromData(PictureFormat::Bitmap, rle8Bitmap(true)).image();
    const QRgb black = qRgb(0, 0, 0), blue = qRgb(0, 0, 255);
    const QRgb top[6] = {black, black, blue, blue, black, black};
    for (int x = 0; x < 6; ++x) {
        QCOMPARE(image.pixel(x, 0), top[x]);
        QCOMPARE(image.pixel(x, 1), black); // the row the delta jumped over
    }
    QCOMPARE(image.pixel(0, 3), qRgb(255, 0, 0));
}

// OS/2 1.x core headers and OS/2 2.x headers of every length, from the shortest (16 bytes, up to
// the bit count) to the full 64; the lengths of Windows headers (40, 52, 56) are Windows ones.
void TestBitmap::os2BitmapsDecodeExactly_data()
{
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("bitCount");
    const int sizes[] = {12, 16, 20, 24, 32, 36, 44, 48, 60, 64};
    for (int size : sizes) {
        for (int bits : {1, 4, 8, 24})
            QTest::addRow("%d-byte header, %d bits", size, bits) << size << bits;
    }
}

void TestBitmap::os2BitmapsDecodeExactly()
{
    QFETCH(int, headerSize);
    QFETCH(int, bitCount);
    const QImage source = os2Source(bitCount);
    const QByteArray file = test::BitmapWriter::os2Bmp(source, bitCount, headerSize);
    compareExactly(Picture::fromData(PictureFormat::Bitmap, file).image(), source);
}

void TestBitmap::os2BitmapsDecodeLikeImageMagick_data()
{
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("bitCount");
    for (int bits : {1, 4, 8, 24})
        QTest::addRow("OS/2 1.x, %d bits", bits) << 12 << bits;
    // ImageMagick reads the colour table of an OS/2 2.x bitmap as triples, where the format (and
    // gdk-pixbuf) has four bytes an entry; only the bitmap without one is compared.
    QTest::newRow("OS/2 2.x, 24 bits") << 64 << 24;
}

// ImageMagick reads the same file independently; its pixels must be ours.
void TestBitmap::os2BitmapsDecodeLikeImageMagick()
{
    QFETCH(int, headerSize);
    QFETCH(int, bitCount);
    const QString convert = test::ExternalTool::find(QStringLiteral("convert"));
    if (convert.isEmpty())
        QSKIP("convert (imagemagick) is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("os2.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray data = test::BitmapWriter::os2Bmp(os2Source(bitCount), bitCount, headerSize);
    file.write(data);
    file.close();
    QByteArray ppm;
    // Eight bits a channel: ImageMagick writes the samples of a 4-bit bitmap in 4 bits otherwise.
    QVERIFY(test::ExternalTool::run(
        convert, {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("ppm:-")},
        60000, &ppm));
    // Both sides are compared without alpha, so any pixel difference fails.
    const QImage reference = QImage::fromData(ppm, "PPM");
    QVERIFY(!reference.isNull());
    compareExactly(Picture::fromData(PictureFormat::Bitmap, data).image(), reference);
}

void TestBitmap::zeroLengthIsAnEmptyPicture()
{
    // Empty data is accepted as an empty bitmap rather than refused.
    const Picture picture = Picture::fromData(PictureFormat::Bitmap, QByteArray());
    QCOMPARE(picture.kind(), PictureKind::Bitmap);
    QVERIFY(picture.isEmpty());
    QCOMPARE(picture.size(), QSize(0, 0));
}

void TestBitmap::invalidBitmapsAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray good = test::BitmapWriter::bmp(test::samplePicture(20, 10), 24);
    // Offsets follow the 24-bit file's headers: 10 pixel offset, 14 header size, 18 width, 22
    // height, 28 bit count, 30 compression.
    auto patched = [&](qsizetype at, QByteArray bytes) {
        QByteArray copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    // Dropping 7 bytes leaves the last row short.
    QTest::newRow("pixels cut short") << good.left(good.size() - 7);
    QTest::newRow("only the file header") << good.left(14);
    QTest::newRow("one byte") << QByteArray("B");
    QTest::newRow("not BM") << patched(0, "XM");
    QTest::newRow("JPEG named .bmp") << test::JpegWriter::encode(test::samplePicture(8, 8));
    QTest::newRow("unknown header size") << patched(14, QByteArray("\x63\0\0\0", 4));
    QTest::newRow("zero width") << patched(18, QByteArray(4, '\0'));
    QTest::newRow("zero height") << patched(22, QByteArray(4, '\0'));
    QTest::newRow("7 bits per pixel") << patched(28, QByteArray("\x07\0", 2));
    QTest::newRow("JPEG compression") << patched(30, QByteArray("\x04\0\0\0", 4));
    QTest::newRow("run-length on 24 bits") << patched(30, QByteArray("\x01\0\0\0", 4));
    // A pixel offset of 65535 points far past the 654-byte file (14 + 40 + 10 rows of 60 bytes).
    QTest::newRow("pixels beyond the end") << patched(10, QByteArray("\xff\xff\0\0", 4));
    QTest::newRow("pixels inside the header") << patched(10, QByteArray("\x02\0\0\0", 4));
    QTest::newRow("run-length cut short") << rle8Bitmap(true).left(rle8Bitmap(true).size() - 3);
    QByteArray manyColours = test::BitmapWriter::bmp(paletted(4, 4, 16), 4);
    // Offset 46 is the colour count; 17 entries exceed the 16 a 4-bit image can use.
    manyColours.replace(46, 4, QByteArray("\x11\0\0\0", 4)); // 17 colours for 4 bits
    QTest::newRow("more colours than the depth allows") << manyColours;
    QByteArray os2Huffman = test::BitmapWriter::os2Bmp(paletted(8, 8, 2), 1, 64);
    // The compression field of the OS/2 2.x header sits at the same offset, 14 + 16, as in Windows
    // headers.
    os2Huffman.replace(14 + 16, 4, QByteArray("\x03\0\0\0", 4));
    QTest::newRow("OS/2 2.x Huffman coding") << os2Huffman;
    QByteArray core16 = test::BitmapWriter::os2Bmp(test::samplePicture(4, 4), 24, 12);
    // In the 12-byte core header the height is at 14 + 6 and the bit count at 14 + 10, each 16
    // bits wide.
    core16.replace(14 + 10, 2, QByteArray("\x10\0", 2));
    QTest::newRow("OS/2 1.x with 16 bits") << core16;
    QByteArray coreHeightZero = test::BitmapWriter::os2Bmp(test::samplePicture(4, 4), 24, 12);
    coreHeightZero.replace(14 + 6, 2, QByteArray(2, '\0'));
    QTest::newRow("OS/2 1.x zero height") << coreHeightZero;
}

void TestBitmap::invalidBitmapsAreRefused()
{
    QFETCH(QByteArray, file);
    try {
        Picture::fromData(PictureFormat::Bitmap, file);
        QFAIL("accepted an invalid bitmap");
    } catch (const EInvalidGraphic& e) {
        QCOMPARE(e.message(), QStringLiteral("Bitmap image is not valid"));
    }
}

void TestBitmap::hugeBitmapIsRefusedBeforeAllocating()
{
    test::ByteWriter w;
    w.u8('B').u8('M').u32(0).u32(0).u32(62);
    // A 1-bit image of 20000 x 20000 pixels with a two-entry palette and no pixel data: the 400
    // megapixels must be refused from the header alone, before any buffer for them exists.
    w.u32(40).i32(20000).i32(20000).u16(1).u16(1).u32(0).u32(0).i32(0).i32(0).u32(2).u32(0);
    w.u32(0).u32(0xffffff);
    try {
        Picture::fromData(PictureFormat::Bitmap, w.data());
        QFAIL("accepted a 400-megapixel bitmap");
    } catch (const EInvalidGraphic& e) {
        QCOMPARE(
            e.message(),
            QStringLiteral("Picture is too large (20000 x 20000 pixels; at most 100 megapixels)"));
    }
}

} // namespace tfx
