#include "TestMetafile.h"

#include "BitmapWriter.h"
#include "Exception.h"
#include "ExternalTool.h"
#include "ImageComparison.h"
#include "JpegWriter.h"
#include "MetafileWriter.h"
#include "Picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTest>
#include <QUrl>

namespace tfx {

namespace {

using test::EmfWriter;
using test::WmfWriter;

constexpr quint32 kRed = 0x0000ff; // COLORREF: 0x00bbggrr
constexpr quint32 kGreen = 0x00ff00;
constexpr quint32 kBlue = 0xff0000;
constexpr quint32 kWhite = 0xffffff;
constexpr quint32 kBlack = 0x000000;
constexpr quint32 kNullPen = 5;
constexpr quint32 kStockNullBrush = 0x80000005;

// 100 x 75 mm, 320 x 240 pixels of the reference device, 378 x 283 on the screen.
EmfWriter emfOnWhite()
{
    EmfWriter emf(QRect(0, 0, 10000, 7500));
    emf.createBrush(1, kWhite).select(1).createPen(2, kNullPen, 0, 0).select(2);
    emf.rectangle(QRect(0, 0, 320, 240));
    return emf;
}

QByteArray shapesEmf()
{
    EmfWriter emf = emfOnWhite();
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
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(40);
    const QFontMetrics metrics(font);
    QList<int> advances;
    const QString text = QStringLiteral("Tarifex");
    for (QChar c : text)
        advances.append(metrics.horizontalAdvance(c));
    emf.createFont(3, -40, QStringLiteral("Liberation Sans")).select(3);
    emf.textColour(kBlack).backgroundMode(1).textOut(QPoint(40, 100), text, advances);
    return emf.finish();
}

// 4 x 3 inches at 500 units to the inch: 384 x 288 pixels on the screen.
QByteArray shapesWmf()
{
    WmfWriter wmf(QRect(0, 0, 2000, 1500), 500, 7);
    wmf.record(0x020B, {0, 0}).record(0x020C, {1500, 2000});
    wmf.createBrush(kWhite).select(0).createPen(kNullPen, 0, 0).select(1);
    wmf.rectangle(QRect(0, 0, 2000, 1500));
    wmf.createBrush(kRed).select(2).rectangle(QRect(100, 100, 800, 600));
    wmf.createBrush(kBlue).select(3).ellipse(QRect(1100, 100, 800, 600));
    wmf.createBrush(kGreen).select(4).polygon({{100, 1400}, {500, 800}, {900, 1400}});
    wmf.createPen(0, 30, kBlack).select(5).createBrush(0, 1).select(6);
    wmf.polyline({{1100, 800}, {1500, 1400}, {1900, 800}});
    return wmf.finish();
}

void expectColour(const QImage& image, QPoint at, QRgb expected)
{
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
    return Picture::fromData(PictureFormat::EnhancedMetafile, data);
}

} // namespace

void TestMetafile::enhancedMetafileDrawsItsShapes()
{
    const Picture picture = metafile(shapesEmf());
    QCOMPARE(picture.kind(), PictureKind::Metafile);
    QCOMPARE(picture.size(), QSize(378, 283));
    const QImage image = picture.image();
    const double s = 378.0 / 320;
    expectColour(image, QPoint(5, 5), qRgb(255, 255, 255));
    expectColour(image, QPoint(int(85 * s), int(70 * s)), qRgb(255, 0, 0));
    expectColour(image, QPoint(int(235 * s), int(70 * s)), qRgb(0, 0, 255));
    expectColour(image, QPoint(int(172 * s), int(25 * s)),
                 qRgb(255, 255, 255)); // outside the ellipse
    expectColour(image, QPoint(int(85 * s), int(200 * s)), qRgb(0, 255, 0));
    expectColour(image, QPoint(int(190 * s), int(185 * s)), qRgb(0, 0, 0));
    expectColour(image, QPoint(int(210 * s), int(160 * s)), qRgb(255, 255, 255)); // not filled
}

void TestMetafile::enhancedMetafileMapsWindowToViewport()
{
    EmfWriter emf = emfOnWhite();
    emf.mapMode(8).windowExt(1000, 1000).viewportExt(320, 240);
    emf.createBrush(3, kRed).select(3).rectangle(QRect(500, 500, 500, 500));
    emf.mapMode(3).windowOrg(0, 0).viewportOrg(0, 0); // hundredths of a millimetre, y upwards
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
    emf.record(59, {}).record(27, test::ByteWriter().i32(40).i32(40).data());
    emf.record(89, points16({{280, 40}, {280, 200}}));
    emf.record(88, points16({{200, 240}, {120, 240}, {40, 200}}));
    emf.record(61, {}).record(60, {});
    emf.record(62, test::ByteWriter().i32(0).i32(0).i32(320).i32(240).data());
    const QImage image = metafile(emf.finish()).render(QSize(320, 240));
    expectColour(image, QPoint(160, 120), qRgb(255, 0, 0));
    expectColour(image, QPoint(270, 50), qRgb(255, 0, 0));
    expectColour(image, QPoint(160, 225), qRgb(255, 0, 0)); // inside the curve
    expectColour(image, QPoint(20, 20), qRgb(255, 255, 255));
    expectColour(image, QPoint(300, 230), qRgb(255, 255, 255));
}

void TestMetafile::windowsMetafileDrawsItsShapes()
{
    const Picture picture = Picture::fromData(PictureFormat::Metafile, shapesWmf());
    QCOMPARE(picture.kind(), PictureKind::Metafile);
    QCOMPARE(picture.size(), QSize(384, 288));
    const QImage image = picture.image();
    expectColour(image, QPoint(5, 5), qRgb(255, 255, 255));
    expectColour(image, QPoint(96, 77), qRgb(255, 0, 0));
    expectColour(image, QPoint(288, 77), qRgb(0, 0, 255));
    expectColour(image, QPoint(215, 25), qRgb(255, 255, 255));
    expectColour(image, QPoint(96, 240), qRgb(0, 255, 0));
    expectColour(image, QPoint(250, 211), qRgb(0, 0, 0));
    expectColour(image, QPoint(288, 200), qRgb(255, 255, 255));
}

void TestMetafile::eitherExtensionReadsEitherKind()
{
    QVERIFY(m_dir.isValid());
    const QString emfNamedWmf = m_dir.filePath(QStringLiteral("shapes.wmf"));
    const QString wmfNamedEmf = m_dir.filePath(QStringLiteral("shapes.EMF"));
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
    QTest::newRow("enhanced, length beyond the file") << patched(emf, 48, quint32(emf.size() + 4));
    QTest::newRow("enhanced, odd record size") << patched(emf, firstRecord + 4, 22);
    QTest::newRow("enhanced, record beyond the end") << patched(emf, firstRecord + 4, 0x7ffffff0);
    QTest::newRow("enhanced, no end record")
        << patched(emf.left(emf.size() - 20), 48, quint32(emf.size() - 20));
    // The polygon's point count claims more points than its record holds.
    const qsizetype polygon = emf.indexOf(QByteArray("\x56\0\0\0", 4), firstRecord);
    QTest::newRow("enhanced, polygon overruns its record") << patched(emf, polygon + 24, 1000);
    QTest::newRow("windows metafile, cut short") << wmf.left(wmf.size() - 30);
    QTest::newRow("windows metafile, huge record") << patched(wmf, 22 + 18, 0x40000000);
    QTest::newRow("bitmap file") << test::BitmapWriter::bmp(test::samplePicture(8, 8), 24);
    QTest::newRow("JPEG file") << test::JpegWriter::encode(test::samplePicture(8, 8));
}

void TestMetafile::damagedMetafilesAreRefused()
{
    QFETCH(QByteArray, file);
    try {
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
    QFile written(QStringLiteral(TFX_PICTURES_SOURCE_DIR "/fuzz/corpus/emf/libreoffice.emf"));
    if (written.open(QIODevice::ReadOnly))
        QTest::newRow("written by LibreOffice") << written.readAll() << "libreoffice.emf";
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
    const QPoint centred((reference.width() - ours.width()) / 2,
                         (reference.height() - ours.height()) / 2);
    test::ImageDifference difference;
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
    QVERIFY(difference.meanChannel < 4);
    QVERIFY(difference.differentShare < 0.03);
}

} // namespace tfx
