/*
 * Tests how Picture::loadFromFile finds a format from a path's extension and how it fails. Covers
 * extension extraction, case-insensitive format lookup, the refusal message for unknown
 * extensions, open errors for missing paths, folders and write-locked files, and that a failed
 * load leaves an earlier Picture untouched. Input files are written into m_dir by the local write
 * helper. Their contents come from the test BitmapWriter and JpegWriter encoders.
 */
#include "TestPictureFile.h"

#include "BitmapWriter.h"
#include "Exception.h"
#include "JpegWriter.h"
#include "Picture.h"
#include "PictureFormat.h"

#include <QDir>
#include <QFile>
#include <QTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tfx {

namespace {

// QVERIFY returns only from this helper, not from the calling test. The QFile is flushed and
// closed when it goes out of scope, so the bytes are on disk before the caller loads the path.
void write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

// The extension is the text after the last full stop of the final path component. Backslash and
// drive colon both end a component, trailing blanks are kept, and a trailing full stop yields an
// empty extension.
void TestPictureFile::extensionOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::newRow("upper case") << QStringLiteral("C:\\Fotos\\123.JPG") << QStringLiteral("JPG");
    QTest::newRow("gif") << QStringLiteral("x.gif") << QStringLiteral("gif");
    QTest::newRow("trailing blanks kept")
        << QStringLiteral("foto.jpg  ") << QStringLiteral("jpg  ");
    // The only full stop lies before the last backslash, so "foto" has no extension.
    QTest::newRow("full stop in the folder") << QStringLiteral("C:\\a.b\\foto") << QString();
    QTest::newRow("full stop before the drive colon") << QStringLiteral("a.b:foto") << QString();
    QTest::newRow("last full stop counts")
        << QStringLiteral("foto.tar.bmp") << QStringLiteral("bmp");
    QTest::newRow("ends in a full stop") << QStringLiteral("foto.") << QString();
    QTest::newRow("no full stop") << QStringLiteral("foto") << QString();
    QTest::newRow("drive and name") << QStringLiteral("C:foto.ico") << QStringLiteral("ico");
#ifndef Q_OS_WIN
    QTest::newRow("full stop in a Linux folder") << QStringLiteral("a/b.c/foto") << QString();
    QTest::newRow("Linux path") << QStringLiteral("/srv/fotos/7.jpeg") << QStringLiteral("jpeg");
#endif
}

void TestPictureFile::extensionOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QCOMPARE(pictureExtension(path), extension);
}

// Lookup ignores case ("EMF", "Ico", "JPEG") but nothing else: "jpg  " with blanks and the empty
// string map to Unknown. The format is stored as int to suit the QFETCH column type.
void TestPictureFile::formatOfExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("format");
    QTest::newRow("wmf") << "wmf" << int(PictureFormat::Metafile);
    QTest::newRow("EMF") << "EMF" << int(PictureFormat::EnhancedMetafile);
    QTest::newRow("Ico") << "Ico" << int(PictureFormat::Icon);
    QTest::newRow("bmp") << "bmp" << int(PictureFormat::Bitmap);
    QTest::newRow("JPEG") << "JPEG" << int(PictureFormat::Jpeg);
    QTest::newRow("jpg") << "jpg" << int(PictureFormat::Jpeg);
    QTest::newRow("png") << "png" << int(PictureFormat::Unknown);
    QTest::newRow("gif") << "gif" << int(PictureFormat::Unknown);
    QTest::newRow("tif") << "tif" << int(PictureFormat::Unknown);
    QTest::newRow("jpg with blanks") << "jpg  " << int(PictureFormat::Unknown);
    QTest::newRow("empty") << "" << int(PictureFormat::Unknown);
}

void TestPictureFile::formatOfExtension()
{
    QFETCH(QString, extension);
    QFETCH(int, format);
    QCOMPARE(int(pictureFormatForExtension(extension)), format);
}

// The message wraps the raw extension as "(.ext)", keeping its case and blanks. An empty extension
// still gives "(.)", as the folder row shows.
void TestPictureFile::unknownExtensionIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::newRow("gif") << "C:\\Fotos\\x.gif"
                         << "Unknown picture file extension (.gif)";
    QTest::newRow("trailing blanks") << "foto.jpg  "
                                     << "Unknown picture file extension (.jpg  )";
    QTest::newRow("folder with a full stop") << "C:\\a.b\\foto"
                                             << "Unknown picture file extension (.)";
    QTest::newRow("png") << "foto.PNG"
                         << "Unknown picture file extension (.PNG)";
}

void TestPictureFile::unknownExtensionIsRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    // Only EInvalidGraphic is caught, so any other exception type escapes and QtTest reports it as
    // a failure.
    try {
        Picture::loadFromFile(path);
        QFAIL("loaded a picture of unknown format");
    } catch (const EInvalidGraphic& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestPictureFile::loadsWhateverCaseTheExtensionHas()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("123.JPG"));
    write(path, test::JpegWriter::encode(test::samplePicture(64, 48)));
    const Picture picture = Picture::loadFromFile(path);
    QCOMPARE(picture.kind(), PictureKind::Jpeg);
    QCOMPARE(picture.size(), QSize(64, 48));
}

void TestPictureFile::fileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.bmp";
    QTest::newRow("a folder") << "folder.jpg";
}

// Both names carry known extensions, so the expected EFOpenError must come from opening the path.
// Each row calls mkdir again; a second call on the existing folder just returns false and is
// ignored.
void TestPictureFile::fileThatCannotBeOpened()
{
    QFETCH(QString, name);
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.jpg"));
    const QString path = m_dir.filePath(name);
    try {
        Picture::loadFromFile(path);
        QFAIL("opened what is not a file");
    } catch (const EFOpenError& e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot open file %1").arg(path));
    }
}

void TestPictureFile::fileLockedByAWriterCannotBeOpened()
{
#ifdef Q_OS_WIN
    QSKIP("share modes are checked by Windows itself");
#else
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("locked.bmp"));
    write(path, test::BitmapWriter::bmp(QImage(4, 4, QImage::Format_RGB32), 24));
    // An OFD write lock belongs to the open file description, not the process. It therefore
    // conflicts with this same process's later open, which a classic F_SETLK lock would not. The
    // value-initialised struct leaves l_start and l_len at zero, so the lock covers the whole
    // file.
    const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR);
    QVERIFY(writer >= 0);
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(writer, F_OFD_SETLK, &lock), 0);
    QVERIFY_THROWS_EXCEPTION(EFOpenError, Picture::loadFromFile(path));
    ::close(writer);
    // Once the lock is released, the same bytes load as 4x4. This shows the earlier refusal came
    // from the lock and not from the content.
    QCOMPARE(Picture::loadFromFile(path).size(), QSize(4, 4));
#endif
}

void TestPictureFile::failedLoadKeepsThePreviousPicture()
{
    QVERIFY(m_dir.isValid());
    const QString good = m_dir.filePath(QStringLiteral("good.bmp"));
    const QString bad = m_dir.filePath(QStringLiteral("bad.bmp"));
    write(good, test::BitmapWriter::bmp(QImage(7, 5, QImage::Format_RGB32), 24));
    // The text begins with the bitmap signature bytes but is not a valid bitmap, so decoding
    // rather than format lookup fails.
    write(bad, QByteArray("BM this is not a bitmap"));
    Picture shown = Picture::loadFromFile(good);
    try {
        // Assignment happens only after loadFromFile returns, so when it throws, shown still holds
        // the 7x5 picture.
        shown = Picture::loadFromFile(bad);
        QFAIL("loaded a damaged bitmap");
    } catch (const EInvalidGraphic& e) {
        QCOMPARE(e.message(), QStringLiteral("Bitmap image is not valid"));
    }
    QCOMPARE(shown.size(), QSize(7, 5));
}

void TestPictureFile::defaultPictureIsEmpty()
{
    const Picture picture;
    QVERIFY(picture.isEmpty());
    QCOMPARE(picture.kind(), PictureKind::None);
    // Rendering an empty picture at 3x3 gives fully transparent pixels, checked at the centre.
    QVERIFY(picture.render(QSize(3, 3)).pixel(1, 1) == qRgba(0, 0, 0, 0));
}

} // namespace tfx
