/*
 * Tests the JPEG path. It checks that library message codes translate to the release-6 numbers
 * that errors report, and that loading reads only the frame header. It checks when errors surface
 * (on load, on first paint or on first decode) and that a shared picture reports one only once.
 * Decoding is compared with djpeg output, and greyscale, truncated, CMYK and oversized files are
 * checked, along with a cap on progressive scans. Files come from JpegWriter and are altered
 * through the marker helpers below, which walk and cut whole segments.
 */
#include "TestJpeg.h"

#include "Exception.h"
#include "ExternalTool.h"
#include "ImageComparison.h"
#include "JpegGraphic.h"
#include "JpegMessageCode.h"
#include "JpegWriter.h"
#include "Picture.h"

#include <QFile>

#include <QPainter>
#include <QTest>
#include <functional>

#include <cstdio>
#include <jpeglib.h>

#include <jerror.h>

namespace tfx {

namespace {

using test::JpegWriter;

Picture jpeg(const QByteArray& data)
{
    return Picture::fromData(PictureFormat::Jpeg, data);
}

// Returns the code of the EJPEG that action throws, or -1 when it returns normally; exceptions of
// other types pass through to the caller.
int jpegErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EJPEG& e) {
        return e.code();
    }
    return -1;
}

// The offset of the first marker of the given type, or -1.
qsizetype markerAt(const QByteArray& data, uchar marker)
{
    // Starts after the two-byte SOI and steps one segment at a time. Each segment is 0xff, a type
    // byte and a big-endian length that counts itself but not the marker, hence the extra 2: a
    // segment at 2 with length 16 moves i to 20. The walk stops at the first byte that is not
    // 0xff. It therefore finds only segments up to and including the first SOS (0xda), never
    // anything after its entropy-coded data.
    for (qsizetype i = 2; i + 3 < data.size();) {
        if (uchar(data[i]) != 0xff)
            return -1;
        if (uchar(data[i + 1]) == marker)
            return i;
        i += 2 + ((uchar(data[i + 2]) << 8) | uchar(data[i + 3]));
    }
    return -1;
}

QByteArray withoutMarker(QByteArray data, uchar marker)
{
    // Searches again after each removal because the offsets shift; each removal takes the marker
    // and its whole length.
    for (qsizetype at = markerAt(data, marker); at >= 0; at = markerAt(data, marker))
        data.remove(at, 2 + ((uchar(data[at + 2]) << 8) | uchar(data[at + 3])));
    return data;
}

} // namespace

void TestJpeg::translatesMessageCodesToRelease6_data()
{
    QTest::addColumn<int>("library");
    QTest::addColumn<int>("release6");
    // JERR_BAD_STATE keeps 20 while JERR_BAD_VIRTUAL_ACCESS, the message after it, becomes 21;
    // these rows and JERR_ARITH_NOTIMPL at 1 pin the offsets on both sides of the shift.
    QTest::newRow("not a JPEG") << int(JERR_NO_SOI) << 52;
    QTest::newRow("empty input") << int(JERR_INPUT_EMPTY) << 41;
    QTest::newRow("bad state, before the inserted message") << int(JERR_BAD_STATE) << 20;
    QTest::newRow("first message after it") << int(JERR_BAD_VIRTUAL_ACCESS) << 21;
    QTest::newRow("missing Huffman table") << int(JERR_NO_HUFF_TABLE) << 49;
    QTest::newRow("first message of all") << int(JERR_ARITH_NOTIMPL) << 1;
}

void TestJpeg::translatesMessageCodesToRelease6()
{
    QFETCH(int, library);
    QFETCH(int, release6);
    QCOMPARE(release6MessageCode(library), release6);
}

void TestJpeg::loadingReadsTheHeaderOnly_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("greyscale");
    QTest::addColumn<bool>("progressive");
    const QImage sample = test::samplePicture(120, 80);
    QTest::newRow("baseline colour") << JpegWriter::encode(sample) << false << false;
    QTest::newRow("progressive colour")
        << JpegWriter::encode(sample, JpegWriter::Kind::Colour, true) << false << true;
    QTest::newRow("greyscale") << JpegWriter::encode(sample, JpegWriter::Kind::Greyscale) << true
                               << false;
}

void TestJpeg::loadingReadsTheHeaderOnly()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, greyscale);
    QFETCH(bool, progressive);
    // Everything after the frame header is broken, yet loading succeeds: it reads the header.
    const qsizetype scan = markerAt(file, 0xda);
    QVERIFY(scan > 0);
    QByteArray broken = file.left(scan + 20) + QByteArray(200, '\xff');
    const auto graphic = JpegGraphic::load(broken);
    // The cast holds because load() is given JPEG data here; the asserts then pass only if load()
    // stopped after the frame header.
    const auto* header = static_cast<const JpegGraphic*>(graphic.get());
    QCOMPARE(header->size(), QSize(120, 80));
    QCOMPARE(header->isGreyscale(), greyscale);
    QCOMPARE(header->isProgressive(), progressive);
}

void TestJpeg::notAJpegFailsOnLoad()
{
    // Text without an SOI marker is refused at load with 52, the number the translation table
    // above gives JERR_NO_SOI.
    QCOMPARE(jpegErrorOf([] { jpeg("this is text, not a picture"); }), 52);
    try {
        jpeg(QByteArray("GIF89a"));
    } catch (const EJPEG& e) {
        // The message shows only the release-6 number, and className() names the exception type.
        QCOMPARE(e.message(), QStringLiteral("JPEG error #52"));
        QCOMPARE(e.className(), "EJPEG");
    }
}

void TestJpeg::emptyFileFailsOnFirstPaintOnly()
{
    // Empty data still loads as a JPEG picture that is not empty; the failure waits for the first
    // draw.
    const Picture picture = jpeg(QByteArray());
    QCOMPARE(picture.kind(), PictureKind::Jpeg);
    QVERIFY(!picture.isEmpty());
    QImage canvas(10, 10, QImage::Format_RGB32);
    QPainter painter(&canvas);
    // The first draw reports 41, the release-6 number for empty input, even into a zero-size
    // rectangle. The later draw and decode of the same picture return normally, so the failure is
    // reported once.
    QCOMPARE(jpegErrorOf([&] { picture.draw(painter, QRect(0, 0, 0, 0)); }), 41);
    QCOMPARE(jpegErrorOf([&] { picture.draw(painter, QRect(0, 0, 5, 5)); }), -1);
    QCOMPARE(jpegErrorOf([&] { picture.decode(ColourDepth::Palette8); }), -1);
}

void TestJpeg::decodingErrorIsReportedOnce()
{
    // Without its quantisation tables the header still reads, but the pixels cannot be decoded.
    const QByteArray file = withoutMarker(JpegWriter::encode(test::samplePicture(64, 64)), 0xdb);
    const Picture picture = jpeg(file);
    QCOMPARE(picture.size(), QSize(64, 64));
    // The test expects the copy to see the original's failed decode: the copy's decode then
    // returns quietly and its image stays null.
    const Picture copy = picture;
    QCOMPARE(jpegErrorOf([&] { picture.decode(); }), release6MessageCode(JERR_NO_QUANT_TABLE));
    QCOMPARE(jpegErrorOf([&] { copy.decode(); }), -1);
    QVERIFY(copy.image().isNull());
}

void TestJpeg::decodesLikeDjpeg_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("palette");
    const QImage sample = test::samplePicture(97, 61);
    const QByteArray baseline = JpegWriter::encode(sample);
    const QByteArray progressive = JpegWriter::encode(sample, JpegWriter::Kind::Colour, true);
    // The palette column says whether an Indexed8 image is expected; the greyscale row expects one
    // even at TrueColour.
    QTest::newRow("24-bit") << baseline << int(ColourDepth::TrueColour) << false;
    QTest::newRow("24-bit progressive") << progressive << int(ColourDepth::TrueColour) << false;
    QTest::newRow("8-bit screen") << baseline << int(ColourDepth::Palette8) << true;
    QTest::newRow("8-bit screen, progressive") << progressive << int(ColourDepth::Palette8) << true;
    QTest::newRow("greyscale") << JpegWriter::encode(sample, JpegWriter::Kind::Greyscale)
                               << int(ColourDepth::TrueColour) << true;
}

void TestJpeg::decodesLikeDjpeg()
{
    QFETCH(QByteArray, file);
    QFETCH(int, depth);
    QFETCH(bool, palette);
    const QString djpeg = test::ExternalTool::find(QStringLiteral("djpeg"));
    // ExternalTool::find returns an empty string when the tool is absent, and the test then skips.
    if (djpeg.isEmpty())
        QSKIP("djpeg (libjpeg-turbo-progs) is not installed");
    QVERIFY(m_dir.isValid());
    const QString input = m_dir.filePath(QStringLiteral("in.jpg"));
    QFile out(input);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    const Picture picture = jpeg(file);
    // djpeg is asked for float DCT and, on palette rows, a 236-colour quantisation to compare
    // against. Ours may differ by at most 2 in any channel and by under 0.5 on average.
    QStringList arguments{QStringLiteral("-dct"), QStringLiteral("float")};
    if (palette)
        arguments << QStringLiteral("-colors") << QStringLiteral("236");
    arguments << QStringLiteral("-pnm") << input;
    QByteArray pnm;
    QVERIFY(test::ExternalTool::run(djpeg, arguments, 30000, &pnm));
    const QImage reference = QImage::fromData(pnm);
    QVERIFY(!reference.isNull());
    const QImage ours = picture.image(ColourDepth(depth));
    // The image must be Indexed8 exactly when the row expects a palette, and a palette may hold at
    // most 256 colours.
    QCOMPARE(ours.format() == QImage::Format_Indexed8, palette);
    if (palette)
        QVERIFY(ours.colorCount() <= 256);
    const test::ImageDifference difference = test::compareImages(ours, reference);
    QVERIFY2(difference.maxChannel <= 2, qPrintable(QString::number(difference.maxChannel)));
    QVERIFY(difference.meanChannel < 0.5);
}

void TestJpeg::greyscaleAlwaysTakesThePalettePath()
{
    const Picture picture =
        jpeg(JpegWriter::encode(test::samplePicture(40, 30), JpegWriter::Kind::Greyscale));
    // Greyscale comes back as Indexed8 even at TrueColour, with equal channels, while a colour
    // file's default image is RGB888.
    const QImage image = picture.image(ColourDepth::TrueColour);
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    const QRgb c = image.pixel(20, 15);
    QCOMPARE(qRed(c), qGreen(c));
    QCOMPARE(qGreen(c), qBlue(c));
    const QImage colour = jpeg(JpegWriter::encode(test::samplePicture(40, 30))).image();
    QCOMPARE(colour.format(), QImage::Format_RGB888);
}

void TestJpeg::fileCutShortShowsWithoutError()
{
    const QByteArray file = JpegWriter::encode(test::samplePicture(160, 160));
    // Keeps two thirds of the bytes. Loading and decoding must still succeed at the full 160 x 160
    // size, and the top must match the whole file's decode at (30, 30).
    const QByteArray half = file.left(file.size() * 2 / 3);
    const Picture picture = jpeg(half);
    const QImage image = picture.image();
    QCOMPARE(image.size(), QSize(160, 160));
    // The top survives; the missing bottom is filled (grey from empty coefficients).
    const QImage whole = jpeg(file).image();
    QCOMPARE(image.pixel(30, 30), whole.pixel(30, 30));
    const QRgb filled = image.pixel(150, 155);
    // Near the bottom, at (150, 155), the channels must lie within 8 of each other, the near-grey
    // fill of the missing part.
    QVERIFY(qAbs(qRed(filled) - qGreen(filled)) < 8 && qAbs(qGreen(filled) - qBlue(filled)) < 8);
}

void TestJpeg::cmykShowsItsColours()
{
    const QImage sample = test::samplePicture(64, 64);
    const Picture picture = jpeg(JpegWriter::encode(sample, JpegWriter::Kind::Cmyk, false, 100));
    // Decoded at Palette8, the red square must still come out strongly red, so the CMYK values are
    // turned into RGB before quantising.
    const QImage image = picture.image(ColourDepth::Palette8);
    QCOMPARE(image.size(), QSize(64, 64));
    const QRgb red = image.pixel(12, 12); // inside the red square
    QVERIFY2(qRed(red) > 200 && qGreen(red) < 60 && qBlue(red) < 60,
             qPrintable(QString::number(red, 16)));
}

void TestJpeg::hugePictureIsRefusedOnLoad()
{
    QByteArray file = JpegWriter::encode(test::samplePicture(16, 16));
    const qsizetype frame = markerAt(file, 0xc0);
    QVERIFY(frame > 0);
    // Height and width follow the marker, its length and the sample precision.
    file[frame + 5] = char(20000 >> 8);
    file[frame + 6] = char(20000 & 0xff);
    file[frame + 7] = char(20000 >> 8);
    file[frame + 8] = char(20000 & 0xff);
    // Refused from the header alone: 20000 x 20000 is 400 megapixels against the 100-megapixel
    // limit the message states, and both figures appear in it.
    try {
        jpeg(file);
        QFAIL("accepted a 400-megapixel JPEG");
    } catch (const EInvalidGraphic& e) {
        QCOMPARE(
            e.message(),
            QStringLiteral("Picture is too large (20000 x 20000 pixels; at most 100 megapixels)"));
    }
}

void TestJpeg::endlessScansAreRefused()
{
    // A progressive file whose scans repeat far more often than any encoder writes them.
    const QByteArray file =
        JpegWriter::encode(test::samplePicture(32, 32), JpegWriter::Kind::Colour, true);
    const qsizetype firstScan = markerAt(file, 0xda);
    QVERIFY(firstScan > 0);
    // Everything from the first SOS up to the final EOI is repeated 20 times and closed with one
    // EOI. Loading still succeeds, and only decode must refuse the file on passing 100 scans.
    const qsizetype end = file.lastIndexOf(QByteArray("\xff\xd9", 2));
    const QByteArray scans = file.mid(firstScan, end - firstScan);
    QByteArray repeated = file.left(firstScan);
    for (int i = 0; i < 20; ++i)
        repeated += scans;
    repeated += QByteArray("\xff\xd9", 2);
    const Picture picture = jpeg(repeated);
    try {
        picture.decode();
        QFAIL("decoded a file of endless scans");
    } catch (const EInvalidGraphic& e) {
        QCOMPARE(e.message(), QStringLiteral("JPEG image has too many scans (more than 100)"));
    }
}

} // namespace tfx
