/*
 * Checks the icon reader against icons that BitmapWriter::ico builds in memory. The tests cover
 * which directory entry is shown, how the mask turns pixels transparent, PNG-stored entries,
 * agreement with Qt's own "ico" plugin, and one error message for every kind of invalid input.
 * Each test builds its file and loads it through Picture::fromData with PictureFormat::Icon. It
 * then inspects the decoded image. The invalid rows start from one valid icon and change a single
 * header field, truncate it, or substitute a file of another format.
 */
#include "TestIcon.h"

#include "BitmapWriter.h"
#include "Exception.h"
#include "JpegWriter.h"
#include "Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

namespace tfx {

namespace {

using test::BitmapWriter;

// A square ARGB32 image of the given side in one colour, so entries can be told apart by the
// colour they decode to.
QImage filled(int size, QRgb colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A 32 x 32 picture with a transparent corner.
QImage cornered(QRgb colour)
{
    // Pixels 0 to 7 in both axes get alpha 0, so the icon holds a transparent patch next to opaque
    // pixels.
    QImage image = filled(32, colour);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return image;
}

} // namespace

void TestIcon::showsTheLargestDeepestImage()
{
    // Two 32 x 32 entries tie on size, and the green one wins on its 24 bits over the blue one's
    // 8. The 24 x 24 entry loses on size despite its 32 bits, so the picture must be 32 x 32 and
    // green.
    const QByteArray ico = BitmapWriter::ico({
        {filled(16, qRgb(255, 0, 0)), 24},
        {filled(32, qRgb(0, 0, 255)), 8},
        {filled(32, qRgb(0, 255, 0)), 24},
        {filled(24, qRgb(255, 255, 0)), 32},
    });
    const Picture picture = Picture::fromData(PictureFormat::Icon, ico);
    QCOMPARE(picture.kind(), PictureKind::Icon);
    QCOMPARE(picture.size(), QSize(32, 32));
    QCOMPARE(picture.image().pixel(16, 16), qRgb(0, 255, 0));
}

void TestIcon::masksTransparentPixels()
{
    // Pixel (2, 2) lies in the cleared corner and (20, 20) outside it.
    const QByteArray ico = BitmapWriter::ico({{cornered(qRgb(10, 20, 30)), 24}});
    const QImage image = Picture::fromData(PictureFormat::Icon, ico).image();
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
    QCOMPARE(image.pixel(20, 20), qRgb(10, 20, 30));
}

void TestIcon::readsPngImages()
{
    QImage big = filled(256, qRgb(200, 100, 50));
    // The 256 x 256 entry, the one flagged true, is larger than the 32 x 32 bitmap entry. It must
    // be chosen and decode to its flat colour.
    const QByteArray ico = BitmapWriter::ico({{filled(32, qRgb(1, 2, 3)), 32}, {big, 32, true}});
    const Picture picture = Picture::fromData(PictureFormat::Icon, ico);
    QCOMPARE(picture.size(), QSize(256, 256));
    QCOMPARE(picture.image().pixel(128, 128), qRgb(200, 100, 50));
}

void TestIcon::decodesLikeQt_data()
{
    QTest::addColumn<int>("bitCount");
    QTest::newRow("8 bits") << 8;
    QTest::newRow("24 bits") << 24;
    QTest::newRow("32 bits with alpha") << 32;
}

void TestIcon::decodesLikeQt()
{
    QFETCH(int, bitCount);
    QImage source = test::samplePicture(32, 32).convertToFormat(QImage::Format_ARGB32);
    // The top six rows become transparent, so every bit count exercises the mask as well as the
    // colours.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 32; ++x)
            source.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    // Only the 32-bit row gets a half-transparent pixel, to check that partial alpha comes through
    // as it was written.
    if (bitCount == 32)
        source.setPixel(20, 20, qRgba(100, 50, 25, 128));
    // The 8-bit row first reduces the picture to a palette, so the 8-bit entry can hold its
    // colours without further loss; it goes back to ARGB32 for the writer.
    if (bitCount == 8)
        source = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
                     .convertToFormat(QImage::Format_ARGB32);
    const QByteArray ico = BitmapWriter::ico({{source, bitCount}});
    const QImage ours = Picture::fromData(PictureFormat::Icon, ico).image();
    // QBuffer takes a non-const QByteArray pointer, so Qt reads from a copy and ico stays
    // untouched.
    QByteArray copy = ico;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage qt = reader.read();
    // read() returns a null image when no "ico" plugin can read the data, and the test skips
    // rather than fails.
    if (qt.isNull())
        QSKIP("Qt's icon reader is not installed");
    QCOMPARE(ours.size(), qt.size());
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = qt.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (bitCount == 24 && qAlpha(p) == 0)
                continue; // Qt leaves out the mask of 24-bit icons; Windows applies it
            QVERIFY2(qAlpha(p) == qAlpha(q),
                     qPrintable(QStringLiteral("alpha at %1,%2: %3 against Qt's %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(qAlpha(p))
                                    .arg(qAlpha(q))));
            // Colours are compared only where our pixel is fully opaque; elsewhere only alpha has
            // to agree.
            if (qAlpha(p) == 255)
                QCOMPARE(p, q);
        }
    }
}

void TestIcon::invalidIconsAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray good = BitmapWriter::ico({{cornered(qRgb(1, 2, 3)), 24}});
    // Returns a copy of the valid icon with bytes overwritten from offset at, so each row differs
    // from a good file in one place.
    auto patched = [&](qsizetype at, QByteArray bytes) {
        QByteArray copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    QTest::newRow("empty file") << QByteArray();
    // Offsets follow the ICO layout: resource type at 2, image count at 4, and the first directory
    // entry's image offset at 18. Cutting to 10 bytes leaves the 6-byte header and part of an
    // entry.
    QTest::newRow("cursor") << patched(2, QByteArray("\x02\0", 2));
    QTest::newRow("no images") << patched(4, QByteArray("\0\0", 2));
    QTest::newRow("directory cut short") << good.left(10);
    QTest::newRow("image beyond the end") << patched(18, QByteArray("\xff\xff\0\0", 4));
    // Cutting 20 bytes off the end leaves the last rows of the 32 x 32 mask incomplete.
    QTest::newRow("mask cut short") << good.left(good.size() - 20);
    // Valid files of other formats must get the icon message too, not a message of their own
    // format.
    QTest::newRow("bitmap file named .ico") << BitmapWriter::bmp(test::samplePicture(8, 8), 24);
    QTest::newRow("JPEG named .ico") << test::JpegWriter::encode(test::samplePicture(8, 8));
}

void TestIcon::invalidIconsAreRefused()
{
    QFETCH(QByteArray, file);
    // Only EInvalidGraphic with exactly this message passes; an exception of another type leaves
    // the test slot and fails the row.
    try {
        Picture::fromData(PictureFormat::Icon, file);
        QFAIL("accepted an invalid icon");
    } catch (const EInvalidGraphic& e) {
        QCOMPARE(e.message(), QStringLiteral("Icon image is not valid"));
    }
}

} // namespace tfx
