/*
 * Tests playback of enhanced and Windows metafiles built in memory by EmfWriter and WmfWriter. The
 * tests cover shapes, window-to-viewport mapping, clipping, bitmaps, text, paths, stock and
 * deleted objects, EMF+ comments that must be skipped, and code-page decoding of 8-bit text. They
 * also cover the frame a Windows metafile is drawn in, loading by content whatever the extension,
 * and refusal of damaged files. Each test builds a file, loads it with Picture::fromData or
 * loadFromFile, and renders it at a chosen size. It then samples pixels or compares whole images
 * within tolerances, and one test compares against soffice's own PNG conversion. The helpers below
 * build the shared scenes and the expected images.
 */
#include "TestMetafile.h"

#include "BitmapWriter.h"
#include "Exception.h"
#include "ExternalTool.h"
#include "FontCharset.h"
#include "ImageComparison.h"
#include "JpegWriter.h"
#include "MetafileWriter.h"
#include "Picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <QUrl>

#include <bit>

namespace tfx {

namespace {

using test::EmfWriter;
using test::WmfWriter;

constexpr quint32 kRed = 0x0000ff; // COLORREF: 0x00bbggrr
constexpr quint32 kGreen = 0x00ff00;
constexpr quint32 kBlue = 0xff0000;
constexpr quint32 kWhite = 0xffffff;
constexpr quint32 kBlack = 0x000000;
// kNullPen is a pen style for createPen. kStockNullBrush is the stock-object handle form,
// 0x80000000 plus index 5, that select accepts.
constexpr quint32 kNullPen = 5;
constexpr quint32 kStockNullBrush = 0x80000005;

// 100 x 75 mm, 320 x 240 pixels of the reference device, 378 x 283 on the screen.
EmfWriter emfOnWhite()
{
    // A white rectangle over the whole reference area under a pen that draws nothing, so later
    // shapes sit on white with no outline. Handles 1 and 2 are taken, and every scene built on it
    // creates objects from 3 upwards.
    EmfWriter emf(QRect(0, 0, 10000, 7500));
    emf.createBrush(1, kWhite).select(1).createPen(2, kNullPen, 0, 0).select(2);
    emf.rectangle(QRect(0, 0, 320, 240));
    return emf;
}

QByteArray shapesEmf()
{
    EmfWriter emf = emfOnWhite();
    // Red rectangle, blue ellipse and green triangle, then a black pen of width 6 with the stock
    // null brush for the unfilled zigzag.
    emf.createBrush(3, kRed).select(3).rectangle(QRect(20, 20, 130, 100));
    emf.createBrush(4, kBlue).select(4).ellipse(QRect(170, 20, 130, 100));
    emf.createBrush(5, kGreen).select(5).polygon16({{20, 220}, {85, 140}, {150, 220}});
    emf.createPen(6, 0, 6, kBlack).select(6).select(kStockNullBrush);
    emf.polyline16({{170, 150}, {210, 220}, {250, 150}, {290, 220}});
    return emf.finish();
}

QByteArray textEmf()
{
    EmfWriter emf = emfOnWhite();
    // Per-character advances are measured with QFontMetrics for the same 40-pixel font and written
    // as the text record's spacing.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(40);
    const QFontMetrics metrics(font);
    QList<int> advances;
    const QString text = QStringLiteral("Tarifex");
    for (QChar c : text)
        advances.append(metrics.horizontalAdvance(c));
    // The negative height, -40, asks for a character height of 40 units rather than a cell height,
    // matching the pixel size measured above.
    emf.createFont(3, -40, QStringLiteral("Liberation Sans")).select(3);
    emf.textColour(kBlack).backgroundMode(1).textOut(QPoint(40, 100), text, advances);
    return emf.finish();
}

// 4 x 3 inches at 500 units to the inch: 384 x 288 pixels on the screen.
QByteArray shapesWmf()
{
    // The 384 x 288 follows from 2000 / 500 x 96 = 384 and 1500 / 500 x 96 = 288.
    WmfWriter wmf(QRect(0, 0, 2000, 1500), 500, 7);
    wmf.record(0x020B, {0, 0}).record(0x020C, {1500, 2000});
    // Windows metafile objects are selected by table index in creation order, and the select
    // numbers 0 to 6 below follow that order.
    wmf.createBrush(kWhite).select(0).createPen(kNullPen, 0, 0).select(1);
    wmf.rectangle(QRect(0, 0, 2000, 1500));
    wmf.createBrush(kRed).select(2).rectangle(QRect(100, 100, 800, 600));
    wmf.createBrush(kBlue).select(3).ellipse(QRect(1100, 100, 800, 600));
    wmf.createBrush(kGreen).select(4).polygon({{100, 1400}, {500, 800}, {900, 1400}});
    wmf.createPen(0, 30, kBlack).select(5).createBrush(0, 1).select(6);
    // The zigzag is a polyline, so only the 30-unit black pen marks it; the area inside its V
    // stays white.
    wmf.polyline({{1100, 800}, {1500, 1400}, {1900, 800}});
    return wmf.finish();
}

// A rectangle given by its left, top, right and bottom edges, as metafile records hold them.
QRect edges(int left, int top, int right, int bottom)
{
    // QRect's right and bottom are inclusive, so edges(250, 125, 750, 375) gives right() 749,
    // bottom() 374 and a 500 x 250 rectangle.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// A red rectangle without an outline.
WmfWriter& redBox(WmfWriter& wmf, QRect box)
{
    // Selects by indices 0 and 1, so it must create the file's first two objects. Every caller
    // here adds only window or clip records before it.
    return wmf.createBrush(kRed).select(0).createPen(kNullPen, 0, 0).select(1).rectangle(box);
}

// The picture of a frame with a red rectangle over the given share of it, nothing elsewhere.
QImage expectedFrame(QSize size, QRectF red)
{
    // Transparent outside the red, as render leaves what nothing draws. The fractions scale to
    // pixels: the middle (0.25, 0.25, 0.5, 0.5) at 400 x 200 fills 100, 50, 200 x 100.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRectF(red.x() * size.width(), red.y() * size.height(),
                            red.width() * size.width(), red.height() * size.height()),
                     Qt::red);
    return image;
}

// Drawings may differ from the expected picture along their edges only: a channel means at most
// 3 apart and no more than 2% of the pixels far apart.
void compareDrawing(const QImage& ours, const QImage& expected)
{
    QCOMPARE(ours.size(), expected.size());
    const test::ImageDifference d = test::compareImages(ours, expected);
    QVERIFY2(d.meanChannel < 3 && d.differentShare < 0.02,
             qPrintable(QStringLiteral("mean channel difference %1, %2% of pixels differ")
                            .arg(d.meanChannel)
                            .arg(d.differentShare * 100)));
}

// An EMF+ record, as the comment records of a dual metafile carry them.
QByteArray emfPlusRecord(int type, int flags, const QByteArray& data)
{
    // Type and flags are 16 bits each, then the total size (the 12-byte record header plus the
    // data) and the data size: 16 bytes of data give a total of 28.
    return test::ByteWriter()
        .u16(type)
        .u16(flags)
        .u32(12 + data.size())
        .u32(data.size())
        .bytes(data)
        .data();
}

QByteArray emfPlusComment(const QByteArray& records)
{
    // The comment's payload is the identifier followed by one or more whole EMF+ records.
    return test::ByteWriter().u32(0x2B464D45).bytes(records).data(); // "EMF+"
}

// Cyrillic, Greek and Japanese text in its Windows code page.
QByteArray cyrillicBytes()
{
    return QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"); // "Привет" in Windows-1251
}

QByteArray charsetTextWmf(int charset)
{
    // A 4 x 2 inch frame at 500 units to the inch with a window of the same extent. The
    // transparent background leaves only the glyphs dark.
    WmfWriter wmf(QRect(0, 0, 2000, 1000), 500, 2);
    wmf.windowOrg(0, 0).windowExt(2000, 1000);
    wmf.createFont(-300, QStringLiteral("Liberation Sans"), charset).select(0);
    wmf.record(0x012E, {24}); // SETTEXTALIGN: TA_BASELINE
    wmf.record(0x0102, {1});  // SETBKMODE: transparent
    wmf.textOut(QPoint(200, 600), cyrillicBytes());
    return wmf.finish();
}

void expectColour(const QImage& image, QPoint at, QRgb expected)
{
    // Each channel must lie within 40 of the expected one and alpha above 200, so antialiasing and
    // slight offsets pass but a wrong colour or a transparent pixel fails.
    const QRgb actual = image.pixel(at);
    QVERIFY2(qAbs(qRed(actual) - qRed(expected)) < 40 &&
                 qAbs(qGreen(actual) - qGreen(expected)) < 40 &&
                 qAbs(qBlue(actual) - qBlue(expected)) < 40 && qAlpha(actual) > 200,
             qPrintable(QStringLiteral("at %1,%2: %3, expected %4")
                            .arg(at.x())
                            .arg(at.y())
                            .arg(actual, 8, 16)
                            .arg(expected, 8, 16)));
}

Picture metafile(const QByteArray& data)
{
    // Every call declares the enhanced format. The damaged-file rows also pass Windows metafile,
    // bitmap and JPEG data through here and expect the one metafile message.
    return Picture::fromData(PictureFormat::EnhancedMetafile, data);
}

} // namespace

void TestMetafile::enhancedMetafileDrawsItsShapes()
{
    const Picture picture = metafile(shapesEmf());
    QCOMPARE(picture.kind(), PictureKind::Metafile);
    // 100 x 75 mm at 96 pixels to the inch: 100 / 25.4 x 96 = 377.95 rounds to 378, and 75 / 25.4
    // x 96 = 283.46 to 283.
    QCOMPARE(picture.size(), QSize(378, 283));
    const QImage image = picture.image();
    // s scales reference-device coordinates to the 378-pixel picture: the red rectangle's centre
    // (85, 70) lands at (100, 82).
    const double s = 378.0 / 320;
    expectColour(image, QPoint(5, 5), qRgb(255, 255, 255));
    expectColour(image, QPoint(int(85 * s), int(70 * s)), qRgb(255, 0, 0));
    expectColour(image, QPoint(int(235 * s), int(70 * s)), qRgb(0, 0, 255));
    expectColour(image, QPoint(int(172 * s), int(25 * s)),
                 qRgb(255, 255, 255)); // outside the ellipse
    expectColour(image, QPoint(int(85 * s), int(200 * s)), qRgb(0, 255, 0));
    // (190, 185) lies on the first stroke, from (170, 150) to (210, 220), which is at x 170 + 40 x
    // 35 / 70 = 190 when y is 185.
    expectColour(image, QPoint(int(190 * s), int(185 * s)), qRgb(0, 0, 0));
    expectColour(image, QPoint(int(210 * s), int(160 * s)), qRgb(255, 255, 255)); // not filled
}

void TestMetafile::enhancedMetafileMapsWindowToViewport()
{
    EmfWriter emf = emfOnWhite();
    // Mapping mode 8 maps the 1000 x 1000 window onto the 320 x 240 viewport, so the rectangle
    // from 500 to 1000 covers x 160 to 320 and y 120 to 240, hence red at (240, 180).
    emf.mapMode(8).windowExt(1000, 1000).viewportExt(320, 240);
    emf.createBrush(3, kRed).select(3).rectangle(QRect(500, 500, 500, 500));
    emf.mapMode(3).windowOrg(0, 0).viewportOrg(0, 0); // hundredths of a millimetre, y upwards
    // With y upwards from the top edge, y from -3750 to 0 and x from 0 to 5000 span 50 x 37.5 mm
    // down and right from the origin, the top-left quarter of the 100 x 75 mm frame, hence blue at
    // (80, 60).
    emf.createBrush(4, kBlue).select(4).rectangle(QRect(0, -3750, 5000, 3750));
    const QImage image = metafile(emf.finish()).render(QSize(320, 240));
    expectColour(image, QPoint(240, 180), qRgb(255, 0, 0));
    expectColour(image, QPoint(80, 60), qRgb(0, 0, 255));
    expectColour(image, QPoint(240, 60), qRgb(255, 255, 255));
    expectColour(image, QPoint(80, 180), qRgb(255, 255, 255));
}

void TestMetafile::enhancedMetafileClipsAndRestores()
{
    EmfWriter emf = emfOnWhite();
    // The clip keeps red in the left half. restoreDc(-1) pops the saved state with its clip, so
    // the blue band over the lower half reaches (240, 180).
    emf.saveDc().intersectClip(QRect(0, 0, 160, 240));
    emf.createBrush(3, kRed).select(3).rectangle(QRect(0, 0, 320, 120));
    emf.restoreDc(-1);
    emf.createBrush(4, kBlue).select(4).rectangle(QRect(0, 120, 320, 120));
    const QImage image = metafile(emf.finish()).render(QSize(320, 240));
    expectColour(image, QPoint(80, 60), qRgb(255, 0, 0));
    expectColour(image, QPoint(240, 60), qRgb(255, 255, 255));
    expectColour(image, QPoint(240, 180), qRgb(0, 0, 255));
    expectColour(image, QPoint(80, 180), qRgb(0, 0, 255));
}

void TestMetafile::enhancedMetafileDrawsBitmaps()
{
    EmfWriter emf(QRect(0, 0, 10000, 7500));
    // A 2 x 2 bitmap stretched over the whole frame. Its values are 0xRRGGBB, unlike the COLORREF
    // constants above, and its first row is the top one: red top-left, green top-right, blue
    // bottom-left, white bottom-right.
    emf.stretchDib(QRect(0, 0, 320, 240), {{0xff0000, 0x00ff00}, {0x0000ff, 0xffffff}});
    const QImage image = metafile(emf.finish()).render(QSize(320, 240));
    expectColour(image, QPoint(80, 60), qRgb(255, 0, 0));
    expectColour(image, QPoint(240, 60), qRgb(0, 255, 0));
    expectColour(image, QPoint(80, 180), qRgb(0, 0, 255));
    expectColour(image, QPoint(240, 180), qRgb(255, 255, 255));
}

void TestMetafile::enhancedMetafileDrawsText()
{
    const QImage image = metafile(textEmf()).render(QSize(320, 240));
    // The reference point is the top left of the text (the default alignment).
    int dark = 0;
    // Over 300 dark pixels between rows 100 and 145, and none on rows 95 or 160, place the text
    // below its reference point and within about one font height.
    for (int y = 100; y < 145; ++y) {
        for (int x = 40; x < 220; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    }
    QVERIFY2(dark > 300, qPrintable(QString::number(dark)));
    for (int x = 0; x < 320; ++x) {
        QCOMPARE(qGray(image.pixel(x, 95)), 255);
        QCOMPARE(qGray(image.pixel(x, 160)), 255);
    }
}

void TestMetafile::enhancedMetafileFillsPaths()
{
    // A figure of lines and a Bézier continuing from the current position, as LibreOffice writes
    // outlines: BEGINPATH, MOVETOEX, POLYLINETO16, POLYBEZIERTO16, CLOSEFIGURE, ENDPATH, FILLPATH.
    auto points16 = [](const QList<QPoint>& points) {
        // A 16-bit poly record body: a bounds rectangle, the point count, then x and y as 16-bit
        // values for each point.
        test::ByteWriter w;
        w.i32(0).i32(0).i32(320).i32(240).u32(quint32(points.size()));
        for (const QPoint& p : points)
            w.u16(p.x()).u16(p.y());
        if (w.size() % 4)
            w.u16(0);
        return w.data();
    };
    EmfWriter emf = emfOnWhite();
    emf.createBrush(3, kRed).select(3);
    // The figure starts at (40, 40) and runs by line to (280, 40) and then (280, 200).
    emf.record(59, {}).record(27, test::ByteWriter().i32(40).i32(40).data());
    emf.record(89, points16({{280, 40}, {280, 200}}));
    // The Bézier starts at the current point (280, 200), takes (200, 240) and (120, 240) as
    // controls and ends at (40, 200). At t = 0.5 it reaches (160, 230), which puts (160, 225)
    // inside the fill.
    emf.record(88, points16({{200, 240}, {120, 240}, {40, 200}}));
    emf.record(61, {}).record(60, {});
    // Closing the figure joins (40, 200) back to (40, 40); the fill uses the red brush. (20, 20)
    // lies outside the figure, and so does (300, 230), since the figure spans x 40 to 280.
    emf.record(62, test::ByteWriter().i32(0).i32(0).i32(320).i32(240).data());
    const QImage image = metafile(emf.finish()).render(QSize(320, 240));
    expectColour(image, QPoint(160, 120), qRgb(255, 0, 0));
    expectColour(image, QPoint(270, 50), qRgb(255, 0, 0));
    expectColour(image, QPoint(160, 225), qRgb(255, 0, 0)); // inside the curve
    expectColour(image, QPoint(20, 20), qRgb(255, 255, 255));
    expectColour(image, QPoint(300, 230), qRgb(255, 255, 255));
}

// Stock objects (handle 0x80000000 + index) replace the pen or brush selected before: a red brush
// and a thick green pen are selected, then the stock object.
void TestMetafile::enhancedMetafileSelectsStockObjects_data()
{
    // Expected colours are 0xRRGGBB and get opaque alpha below. The NULL rows expect the blue
    // layer that lies beneath, and the DC rows white for the brush and black for the pen.
    QTest::addColumn<uint>("index");
    QTest::addColumn<bool>("pen");
    QTest::addColumn<uint>("expected");
    QTest::newRow("WHITE_BRUSH") << 0u << false << 0xffffffu;
    QTest::newRow("LTGRAY_BRUSH") << 1u << false << 0xc0c0c0u;
    QTest::newRow("GRAY_BRUSH") << 2u << false << 0x808080u;
    QTest::newRow("DKGRAY_BRUSH") << 3u << false << 0x404040u;
    QTest::newRow("BLACK_BRUSH") << 4u << false << 0x000000u;
    QTest::newRow("NULL_BRUSH") << 5u << false << 0x0000ffu; // the blue beneath
    QTest::newRow("DC_BRUSH") << 18u << false << 0xffffffu;
    QTest::newRow("WHITE_PEN") << 6u << true << 0xffffffu;
    QTest::newRow("BLACK_PEN") << 7u << true << 0x000000u;
    QTest::newRow("NULL_PEN") << 8u << true << 0x0000ffu;
    QTest::newRow("DC_PEN") << 19u << true << 0x000000u;
}

void TestMetafile::enhancedMetafileSelectsStockObjects()
{
    QFETCH(uint, index);
    QFETCH(bool, pen);
    QFETCH(uint, expected);
    EmfWriter emf = emfOnWhite();
    // Blue over the whole frame, so a null brush or pen shows blue instead of the white from
    // emfOnWhite.
    emf.createBrush(3, kBlue).select(3).rectangle(QRect(0, 0, 320, 240));
    emf.createBrush(4, kRed).select(4).createPen(5, 0, 9, kGreen).select(5);
    emf.select(0x80000000u + index);
    if (pen)
        emf.polyline16({{40, 120}, {280, 120}});
    else
        emf.rectangle(QRect(100, 60, 120, 120));
    const QImage image = metafile(emf.finish()).render(QSize(320, 240));
    const QRgb colour = 0xff000000u | expected;
    if (!pen) {
        QCOMPARE(image.pixel(160, 120), colour);
        return;
    }
    // A stock pen is one pixel wide: it shows on the line's row, and the green pen nowhere.
    bool found = false;
    // The 9-wide green pen would cover rows around 120. Rows 110 to 130 must hold no green and at
    // least one pixel of the stock pen's colour, while row 110 must keep the blue.
    for (int y = 110; y <= 130; ++y) {
        QVERIFY(image.pixel(160, y) != qRgb(0, 255, 0));
        found = found || image.pixel(160, y) == colour;
    }
    QVERIFY(found);
    QCOMPARE(image.pixel(160, 110), qRgb(0, 0, 255));
}

// Deleting the selected brush frees its slot, not the device context's brush: what follows is
// still drawn red, even after a blue brush takes the slot.
void TestMetafile::deletedObjectStaysSelected()
{
    EmfWriter emf = emfOnWhite();
    // Record 40 with handle 3 deletes the red brush while it is selected. The blue brush then
    // created in slot 3 is never selected.
    emf.createBrush(3, kRed).select(3).record(40, test::ByteWriter().u32(3).data());
    emf.createBrush(3, kBlue).rectangle(QRect(0, 0, 320, 240));
    const QImage image = metafile(emf.finish()).render(QSize(320, 240));
    QCOMPARE(image.pixel(160, 120), qRgb(255, 0, 0));
}

// A dual metafile: EMF+ records in comments, which Windows' own playback skips, beside the EMF
// records it draws. The EMF+ black fill over everything must not show.
void TestMetafile::enhancedMetafileSkipsEmfPlusRecords()
{
    const QByteArray header =
        emfPlusRecord(0x4001, 1, test::ByteWriter().u32(0xDBC01002).u32(1).u32(96).u32(96).data());
    test::ByteWriter fill;
    fill.u32(0xff000000).u32(1); // a black colour, one rectangle
    for (float v : {0.0f, 0.0f, 320.0f, 240.0f})
        fill.u32(std::bit_cast<quint32>(v));
    EmfWriter emf(QRect(0, 0, 10000, 7500));
    emf.comment(emfPlusComment(header + emfPlusRecord(0x4004, 0, {}))); // header, GetDC
    emf.createBrush(1, kWhite).select(1).createPen(2, kNullPen, 0, 0).select(2);
    emf.rectangle(QRect(0, 0, 320, 240));
    emf.comment(emfPlusComment(emfPlusRecord(0x400A, 0x8000, fill.data())));
    emf.createBrush(3, kRed).select(3).rectangle(QRect(80, 60, 160, 120));
    emf.comment(emfPlusComment(emfPlusRecord(0x4002, 0, {}))); // end of file
    const QImage image = metafile(emf.finish()).render(QSize(320, 240));
    // Red only in the middle rectangle and white at both corners shows that the EMF records alone
    // were drawn.
    QCOMPARE(image.pixel(160, 120), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(20, 20), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(300, 220), qRgb(255, 255, 255));
}

void TestMetafile::eightBitTextUsesTheFontsCodePage_data()
{
    QTest::addColumn<int>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Rows pair a font character set with bytes and the text they must give. SYMBOL bytes pass
    // through unchanged, and an unknown number such as 77 is read as ANSI.
    QTest::newRow("ANSI") << 0 << QByteArray("\x80\xc0") << QStringLiteral("\u20ac\u00c0");
    QTest::newRow("DEFAULT") << 1 << QByteArray("\x80\xc0") << QStringLiteral("\u20ac\u00c0");
    QTest::newRow("SYMBOL, as it is") << 2 << QByteArray("a\xb7") << QStringLiteral("a\u00b7");
    QTest::newRow("SHIFTJIS") << 128 << QByteArray("\x82\xa0") << QStringLiteral("\u3042");
    QTest::newRow("HANGUL") << 129 << QByteArray("\xb0\xa1") << QStringLiteral("\uac00");
    QTest::newRow("GB2312") << 134 << QByteArray("\xc4\xe3") << QStringLiteral("\u4f60");
    QTest::newRow("CHINESEBIG5") << 136 << QByteArray("\xa4\xa4") << QStringLiteral("\u4e2d");
    QTest::newRow("GREEK") << 161 << QByteArray("\xc1") << QStringLiteral("\u0391");
    QTest::newRow("TURKISH") << 162 << QByteArray("\xd0") << QStringLiteral("\u011e");
    QTest::newRow("VIETNAMESE") << 163 << QByteArray("\xc3") << QStringLiteral("\u0102");
    QTest::newRow("HEBREW") << 177 << QByteArray("\xe0") << QStringLiteral("\u05d0");
    QTest::newRow("ARABIC") << 178 << QByteArray("\xc7") << QStringLiteral("\u0627");
    QTest::newRow("BALTIC") << 186 << QByteArray("\xc0") << QStringLiteral("\u0104");
    QTest::newRow("RUSSIAN") << 204 << cyrillicBytes()
                             << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
    QTest::newRow("THAI") << 222 << QByteArray("\xa1") << QStringLiteral("\u0e01");
    QTest::newRow("EASTEUROPE") << 238 << QByteArray("\xa5") << QStringLiteral("\u0104");
    QTest::newRow("OEM") << 255 << QByteArray("\xb0") << QStringLiteral("\u2591");
    QTest::newRow("unknown, ANSI") << 77 << QByteArray("\x80") << QStringLiteral("\u20ac");
}

void TestMetafile::eightBitTextUsesTheFontsCodePage()
{
    QFETCH(int, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // The charset is narrowed to quint8, the 0 to 255 range a font's character set takes.
    QCOMPARE(fontcharset::decode(bytes.constData(), bytes.size(), quint8(charset)), expected);
}

// ExtTextOutA in a font of another character set draws what ExtTextOutW draws of the decoded
// text, pixel for pixel.
void TestMetafile::textInAnotherCharsetIsDecoded_data()
{
    QTest::addColumn<int>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("RUSSIAN") << 204 << cyrillicBytes()
                             << QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
    QTest::newRow("GREEK") << 161 << QByteArray("\xc1\xe8\xde\xed\xe1")
                           << QStringLiteral("\u0391\u03b8\u03ae\u03bd\u03b1");
    QTest::newRow("SHIFTJIS") << 128 << QByteArray("\x82\xa0\x82\xa2")
                              << QStringLiteral("\u3042\u3044");
}

void TestMetafile::textInAnotherCharsetIsDecoded()
{
    QFETCH(int, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The same scene is drawn with either the raw bytes through textOutA or the decoded text
    // through the wide textOut, in a font of weight 400 and the row's character set.
    auto drawn = [&](bool wide) {
        EmfWriter emf = emfOnWhite();
        emf.createFont(3, -40, QStringLiteral("Liberation Sans"), 400, charset).select(3);
        emf.textColour(kBlack).backgroundMode(1);
        if (wide)
            emf.textOut(QPoint(40, 100), text);
        else
            emf.textOutA(QPoint(40, 100), bytes);
        return metafile(emf.finish()).render(QSize(320, 240));
    };
    const QImage eightBit = drawn(false);
    // Pixel-equal images mean the bytes decoded to exactly the text. The comparison with a blank
    // scene rules out both drawing nothing.
    QCOMPARE(eightBit, drawn(true));
    QVERIFY(eightBit != metafile(emfOnWhite().finish()).render(QSize(320, 240))); // not blank
}

void TestMetafile::windowsMetafileDrawsItsShapes()
{
    const Picture picture = Picture::fromData(PictureFormat::Metafile, shapesWmf());
    QCOMPARE(picture.kind(), PictureKind::Metafile);
    QCOMPARE(picture.size(), QSize(384, 288));
    const QImage image = picture.image();
    expectColour(image, QPoint(5, 5), qRgb(255, 255, 255));
    // Samples are record coordinates times 96 / 500 = 0.192: the red rectangle's centre (500, 400)
    // lands at (96, 77).
    expectColour(image, QPoint(96, 77), qRgb(255, 0, 0));
    expectColour(image, QPoint(288, 77), qRgb(0, 0, 255));
    expectColour(image, QPoint(215, 25), qRgb(255, 255, 255));
    expectColour(image, QPoint(96, 240), qRgb(0, 255, 0));
    expectColour(image, QPoint(250, 211), qRgb(0, 0, 0));
    expectColour(image, QPoint(288, 200), qRgb(255, 255, 255));
}

// A placeable metafile is drawn in its header's frame: the window its records set (or, when
// they set none, the bounding box) fills the picture, margins and all; a metafile without the
// header shows its window too, sized by its viewport or mapping mode. A red rectangle over the
// middle of each window must come out there, not stretched over the whole picture.
void TestMetafile::windowsMetafileKeepsItsFrame_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("red");
    const QRectF middle(0.25, 0.25, 0.5, 0.5);
    {
        // A 1000 x 500 box at 1000 units to the inch is 1 x 0.5 inches, hence 96 x 48 pixels in
        // every row with a header.
        WmfWriter wmf(QRect(0, 0, 1000, 500), 1000, 2);
        wmf.windowOrg(0, 0).windowExt(1000, 500);
        QTest::newRow("window of the header's size")
            << redBox(wmf, edges(250, 125, 750, 375)).finish() << QSize(96, 48) << middle;
    }
    {
        // Without window records the bounding box at (100, 50) is the frame, so 350 to 850 by 175
        // to 425 is its middle half.
        WmfWriter wmf(QRect(100, 50, 1000, 500), 1000, 2);
        QTest::newRow("no window records: the bounding box")
            << redBox(wmf, edges(350, 175, 850, 425)).finish() << QSize(96, 48) << middle;
    }
    {
        WmfWriter wmf(QRect(0, 0, 1000, 500), 1000, 2);
        wmf.windowOrg(3000, 2000).windowExt(1000, 500);
        QTest::newRow("window away from the origin")
            << redBox(wmf, edges(3250, 2125, 3750, 2375)).finish() << QSize(96, 48) << middle;
    }
    {
        WmfWriter wmf(QRect(0, 0, 1000, 500), 1000, 2);
        wmf.windowOrg(0, 0).windowExt(2000, 1000);
        // The 2000 x 1000 window still fills the picture, not the 1000 x 500 box, so 500 to 1500
        // by 250 to 750 is the middle.
        QTest::newRow("window larger than the bounding box")
            << redBox(wmf, edges(500, 250, 1500, 750)).finish() << QSize(96, 48) << middle;
    }
    {
        WmfWriter wmf(QRect(0, 0, 1000, 500), 1000, 2);
        // With origin 500 and extent -500, y 250 maps to 0.5 of the height and y 125 to 0.75,
        // hence the red share starting at 0.5 and 0.25 tall.
        wmf.windowOrg(0, 500).windowExt(1000, -500);
        QTest::newRow("y upwards") << redBox(wmf, edges(250, 125, 750, 250)).finish()
                                   << QSize(96, 48) << QRectF(0.25, 0.5, 0.5, 0.25);
    }
    {
        WmfWriter wmf(2);
        // Without a header the picture takes the 200 x 100 viewport extent as its size, and the
        // 1000 x 500 window still shows whole.
        wmf.mapMode(8).windowOrg(0, 0).windowExt(1000, 500).viewportOrg(10, 20);
        wmf.viewportExt(200, 100);
        QTest::newRow("no header, anisotropic viewport")
            << redBox(wmf, edges(250, 125, 750, 375)).finish() << QSize(200, 100) << middle;
    }
    {
        WmfWriter wmf(2);
        // Without a header or mapping records the window counts in pixels, giving 200 x 100. The
        // box from 150 to 250 by 125 to 175 is the middle of the window starting at (100, 100).
        wmf.windowOrg(100, 100).windowExt(200, 100);
        QTest::newRow("no header, window in pixels")
            << redBox(wmf, edges(150, 125, 250, 175)).finish() << QSize(200, 100) << middle;
    }
}

void TestMetafile::windowsMetafileKeepsItsFrame()
{
    QFETCH(QByteArray, file);
    QFETCH(QSize, size);
    QFETCH(QRectF, red);
    const Picture picture = Picture::fromData(PictureFormat::Metafile, file);
    QCOMPARE(picture.size(), size);
    const QSize large(400, 200);
    // Rendered at 400 x 200, larger than any row's size, so the frame must scale, and the red must
    // land at the same share of the picture.
    compareDrawing(picture.render(large), expectedFrame(large, red));
}

// A clip region cut by a hundred exclusions, some of them overlapping: the red rectangle over
// everything leaves the holes empty, with the window's y axis downwards or upwards.
void TestMetafile::windowsMetafileClipsToComplexRegions_data()
{
    QTest::addColumn<bool>("upwards");
    QTest::newRow("y downwards") << false;
    QTest::newRow("y upwards") << true;
}

void TestMetafile::windowsMetafileClipsToComplexRegions()
{
    QFETCH(bool, upwards);
    WmfWriter wmf(QRect(0, 0, 400, 400), 96, 2);
    if (upwards)
        wmf.windowOrg(0, 400).windowExt(400, -400);
    else
        wmf.windowOrg(0, 0).windowExt(400, 400);
    // The clip starts as the whole 400 x 400 frame, and the exclusions below cut holes into it.
    wmf.intersectClip(edges(0, 0, 400, 400));
    QImage expected(400, 400, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::red);
    QPainter painter(&expected);
    // Source composition makes filling with transparent clear the pixels instead of blending
    // nothing over red.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            // Each hole starts 10 units into its 40-unit cell and is 20 + row wide and 20 + 12 x
            // (column % 3) tall. Row 0, column 2 spans y 10 to 64 and so overlaps row 1's hole
            // from y 50.
            const QRect hole = edges(column * 40 + 10, row * 40 + 10, column * 40 + 30 + row,
                                     row * 40 + 30 + (column % 3) * 12);
            wmf.excludeClip(hole);
            painter.fillRect(hole, Qt::transparent);
        }
    }
    painter.end();
    redBox(wmf, edges(0, 0, 400, 400));
    const Picture picture = Picture::fromData(PictureFormat::Metafile, wmf.finish());
    QCOMPARE(picture.size(), QSize(400, 400));
    // mirrored() flips vertically by default, matching the window whose y axis runs upwards.
    compareDrawing(picture.render(QSize(400, 400)), upwards ? expected.mirrored() : expected);
}

void TestMetafile::eitherExtensionReadsEitherKind()
{
    QVERIFY(m_dir.isValid());
    const QString emfNamedWmf = m_dir.filePath(QStringLiteral("shapes.wmf"));
    const QString wmfNamedEmf = m_dir.filePath(QStringLiteral("shapes.EMF"));
    // The contents are swapped against the extensions, and one extension is in capitals. The sizes
    // show each file was read as the kind it holds.
    QFile a(emfNamedWmf), b(wmfNamedEmf);
    QVERIFY(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
    a.write(shapesEmf());
    b.write(shapesWmf());
    a.close();
    b.close();
    QCOMPARE(Picture::loadFromFile(emfNamedWmf).size(), QSize(378, 283));
    QCOMPARE(Picture::loadFromFile(wmfNamedEmf).size(), QSize(384, 288));
}

void TestMetafile::damagedMetafilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray emf = shapesEmf();
    const QByteArray wmf = shapesWmf();
    auto patched = [](QByteArray data, qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = char((value >> (8 * i)) & 0xff);
        return data;
    };
    const qsizetype firstRecord = 108; // after the header
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("not a metafile at all, just some words");
    QTest::newRow("enhanced, cut short") << emf.left(emf.size() / 2);
    // Offset 48 holds the header's total size; the first record's size field follows its 4-byte
    // type, at firstRecord + 4.
    QTest::newRow("enhanced, length beyond the file") << patched(emf, 48, quint32(emf.size() + 4));
    // 22 is not a multiple of 4.
    QTest::newRow("enhanced, odd record size") << patched(emf, firstRecord + 4, 22);
    QTest::newRow("enhanced, record beyond the end") << patched(emf, firstRecord + 4, 0x7ffffff0);
    // Drops the 20-byte end record and lowers the total size to match, so only the missing end
    // record is wrong.
    QTest::newRow("enhanced, no end record")
        << patched(emf.left(emf.size() - 20), 48, quint32(emf.size() - 20));
    // The polygon's point count claims more points than its record holds.
    const qsizetype polygon = emf.indexOf(QByteArray("\x56\0\0\0", 4), firstRecord);
    // The count sits after the polygon record's type, size and 16-byte bounds, 24 bytes in; 1000
    // points cannot fit in the record.
    QTest::newRow("enhanced, polygon overruns its record") << patched(emf, polygon + 24, 1000);
    QTest::newRow("windows metafile, cut short") << wmf.left(wmf.size() - 30);
    // 22 + 18 passes the placeable header and the metafile header to the first record's size
    // field.
    QTest::newRow("windows metafile, huge record") << patched(wmf, 22 + 18, 0x40000000);
    QTest::newRow("bitmap file") << test::BitmapWriter::bmp(test::samplePicture(8, 8), 24);
    QTest::newRow("JPEG file") << test::JpegWriter::encode(test::samplePicture(8, 8));
}

void TestMetafile::damagedMetafilesAreRefused()
{
    QFETCH(QByteArray, file);
    try {
        // Only EInvalidGraphic with exactly this message passes; any other exception type fails
        // the row.
        metafile(file);
        QFAIL("accepted a damaged metafile");
    } catch (const EInvalidGraphic& e) {
        QCOMPARE(e.message(), QStringLiteral("Metafile is not valid"));
    }
}

void TestMetafile::rendersLikeLibreOffice_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("enhanced shapes") << shapesEmf() << "shapes.emf";
    QTest::newRow("enhanced text") << textEmf() << "text.emf";
    QTest::newRow("windows shapes") << shapesWmf() << "shapes.wmf";
    WmfWriter frame(QRect(0, 0, 2000, 1000), 500, 2);
    frame.windowOrg(1000, 1000).windowExt(2000, 1000);
    QTest::newRow("windows frame with margins")
        << redBox(frame, edges(1500, 1250, 2500, 1750)).finish() << "frame.wmf";
    QTest::newRow("windows Cyrillic text") << charsetTextWmf(204) << "cyrillic.wmf";
    // Files LibreOffice wrote: a placeable metafile's drawing stays small in its page-sized
    // frame.
    for (const char* name : {"emf/libreoffice.emf", "wmf/libreoffice.wmf"}) {
        // The two files written by soffice are optional: a row is added only when the corpus file
        // opens.
        QFile written(QStringLiteral(TFX_PICTURES_SOURCE_DIR "/fuzz/corpus/") +
                      QLatin1String(name));
        if (written.open(QIODevice::ReadOnly))
            QTest::addRow("written by LibreOffice: %s", name)
                << written.readAll() << QFileInfo(written).fileName();
    }
}

// LibreOffice (libreoffice-draw) converts the same file to PNG; our rendering at that size must
// look alike.
void TestMetafile::rendersLikeLibreOffice()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    const QString soffice = test::ExternalTool::find(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("soffice (libreoffice-draw) is not installed");
    QVERIFY(m_dir.isValid());
    const QString input = m_dir.filePath(name);
    QFile out(input);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    // A fresh user profile inside the temporary folder keeps the conversion from reading or
    // changing the user's own profile.
    const QString profile =
        QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("profile"))).toString();
    QVERIFY(test::ExternalTool::run(soffice,
                                    {QStringLiteral("-env:UserInstallation=") + profile,
                                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                     QStringLiteral("--convert-to"), QStringLiteral("png"),
                                     QStringLiteral("--outdir"), m_dir.path(), input},
                                    180000));
    const QImage reference(
        m_dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".png")));
    QVERIFY(!reference.isNull());
    // LibreOffice centres the picture at its own size on a page; find it within a few pixels.
    const Picture picture = metafile(file);
    const QImage ours = picture.render(picture.size());
    // soffice places the picture centred on its page, so crops start at the centred offset and
    // shift up to 3 pixels each way. That gives 49 candidates, and the one with the lowest mean
    // difference is kept.
    const QPoint centred((reference.width() - ours.width()) / 2,
                         (reference.height() - ours.height()) / 2);
    test::ImageDifference difference;
    // 255 is the largest possible mean, so the first crop always replaces it.
    difference.meanChannel = 255;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const QImage crop = reference.copy(QRect(centred + QPoint(dx, dy), ours.size()));
            const test::ImageDifference d = test::compareImages(ours, crop);
            if (d.meanChannel < difference.meanChannel)
                difference = d;
        }
    }
    qInfo("%s: mean channel difference %.2f, %.2f%% of pixels differ", qPrintable(name),
          difference.meanChannel, difference.differentShare * 100);
    // The best crop must differ by under 4 per channel on average, with under 3% of its pixels far
    // apart.
    QVERIFY(difference.meanChannel < 4);
    QVERIFY(difference.differentShare < 0.03);
}

} // namespace tfx
