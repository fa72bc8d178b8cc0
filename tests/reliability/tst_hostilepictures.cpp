// Picture files a product may name that no picture reader should swallow whole: a JPEG of
// 20,000 x 20,000 pixels, endless ones (a FIFO, /dev/zero and /dev/urandom behind a picture
// name), a folder, a 2 GiB file. Each gives a clear error at once or loads within the limits,
// and the resident memory it costs stays within a stated bound, measured as the peak. In the
// photo window the error reaches the error box and the window carries on.

#include "Application.h"
#include "DataSet.h"
#include "Exception.h"
#include "LookupScreen.h"
#include "Picture.h"
#include "PictureFit.h"
#include "PictureKind.h"
#include "PictureLimits.h"
#include "PictureView.h"
#include "ProcessResources.h"
#include "Session.h"
#include "UiTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <jpeglib.h>
#include <sys/stat.h>
#include <utility>

using namespace tfx;
using namespace tfx::reliability;

namespace {

constexpr qint64 MiB = 1 << 20;

// AddressSanitizer keeps a shadow byte for every eight and pads each allocation: the bounds
// grow by a quarter when it watches.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 sanitizerShare(qint64 bytes)
{
    return bytes + bytes / 4;
}
#else
constexpr qint64 sanitizerShare(qint64 bytes)
{
    return bytes;
}
#endif

// Writes a JPEG of the given size row by row, so that writing it costs one row of memory:
// grey diagonal stripes, or the same in colour.
bool writeLargeJpeg(const QString& path, int width, int height, bool colour)
{
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 10, TRUE);
    jpeg_start_compress(&info, TRUE);
    QByteArray row(width * info.input_components, '\0');
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < row.size(); ++x)
            row[x] = char(((x / info.input_components + int(info.next_scanline)) / 64 % 2) * 200);
        JSAMPROW rows[] = {reinterpret_cast<JSAMPLE*>(row.data())};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

} // namespace

class TestHostilePictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsOrRefusesWithinBounds_data();
    void loadsOrRefusesWithinBounds();
    void photoWindowCarriesOn_data();
    void photoWindowCarriesOn();

private:
    QTemporaryDir m_temp;
};

void TestHostilePictures::initTestCase()
{
    QVERIFY(m_temp.isValid());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(writeLargeJpeg(m_temp.filePath(QStringLiteral("huge.jpg")), 20000, 20000, false));
    QVERIFY(writeLargeJpeg(m_temp.filePath(QStringLiteral("at-limit.jpg")), 10000, 10000, true));
    qInfo("two large JPEGs written in %lld ms", qint64(clock.elapsed()));

    QVERIFY(::mkfifo(QFile::encodeName(m_temp.filePath(QStringLiteral("endless.jpg"))), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_temp.filePath(QStringLiteral("zero.bmp"))));
    QVERIFY(
        QFile::link(QStringLiteral("/dev/urandom"), m_temp.filePath(QStringLiteral("random.jpg"))));
    QVERIFY(QDir(m_temp.path()).mkdir(QStringLiteral("folder.jpg")));
    // Files of the largest size read and of twice that, all but their first bytes a hole: a
    // bitmap of one pixel followed by nothing but zeros.
    const QByteArray onePixel = QByteArray::fromHex("424d000000000000000036000000"
                                                    "28000000010000000100000001001800"
                                                    "00000000040000000000000000000000"
                                                    "0000000000000000ffffff00");
    for (const auto& [name, size] :
         {std::pair{QStringLiteral("largest.bmp"), PictureLimits::kMaxFileBytes},
          std::pair{QStringLiteral("two-gigabytes.bmp"), qint64(2) << 30}}) {
        QFile sparse(m_temp.filePath(name));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        sparse.write(onePixel);
        QVERIFY(sparse.resize(size));
    }
}

// Each file: its label, its name, the error it gives (empty when it loads) and the most
// resident memory loading it may add. Refusals cost next to nothing; a picture at the pixel
// limit costs its pixels, 4 bytes each at most, plus its file; a file is read whole, so the
// largest one read costs itself.
struct HostileFile
{
    const char* label;
    QString name;
    QString message;
    qint64 boundBytes;
};

static QList<HostileFile> hostileFiles()
{
    const qint64 refusal = 32 * MiB;
    const QString cannotOpen = QStringLiteral("Cannot open file %1");
    return {
        {"20,000 x 20,000 JPEG", QStringLiteral("huge.jpg"),
         QStringLiteral("Picture is too large (20000 x 20000 pixels; at most 100 megapixels)"),
         refusal},
        {"10,000 x 10,000 JPEG, at the pixel limit", QStringLiteral("at-limit.jpg"), QString(),
         PictureLimits::kMaxPixels * 4 + 64 * MiB},
        {"FIFO", QStringLiteral("endless.jpg"), cannotOpen, refusal},
        {"/dev/zero", QStringLiteral("zero.bmp"), cannotOpen, refusal},
        {"/dev/urandom", QStringLiteral("random.jpg"), cannotOpen, refusal},
        {"folder", QStringLiteral("folder.jpg"), cannotOpen, refusal},
        {"1 GiB bitmap, the largest file read", QStringLiteral("largest.bmp"), QString(),
         PictureLimits::kMaxFileBytes + 64 * MiB},
        {"2 GiB file", QStringLiteral("two-gigabytes.bmp"),
         QStringLiteral("Picture file is too large (2147483648 bytes; at most %1 MB)")
             .arg(PictureLimits::kMaxFileBytes / MiB),
         refusal},
    };
}

void TestHostilePictures::loadsOrRefusesWithinBounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("boundBytes");
    for (const HostileFile& file : hostileFiles())
        QTest::newRow(file.label) << file.name << file.message << file.boundBytes;
}

// Loaded and drawn as the photo window does: the file read, the pixels decoded for the
// screen, the picture drawn reduced into the window's picture area.
void TestHostilePictures::loadsOrRefusesWithinBounds()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(qint64, boundBytes);
    boundBytes = sanitizerShare(boundBytes);
    const QString path = m_temp.filePath(name);

    ProcessResources::resetPeak();
    const qint64 baseline = ProcessResources::residentBytes();
    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        const Picture picture = Picture::loadFromFile(path);
        QImage area(840, 621, QImage::Format_RGB32);
        QPainter painter(&area);
        picture.draw(painter, fitRect(picture.size(), area.size()));
    } catch (const Exception& e) {
        error = e.message();
    }
    const qint64 peak = ProcessResources::peakResidentBytes() - baseline;
    qInfo("%s: %lld ms, peak resident memory +%lld MB (bound %lld MB)", qPrintable(name),
          qint64(clock.elapsed()), peak / MiB, boundBytes / MiB);
    QCOMPARE(error, message.contains(QLatin1String("%1")) ? message.arg(path) : message);
    QVERIFY2(peak <= boundBytes, qPrintable(QString::number(peak / MiB)));
}

void TestHostilePictures::photoWindowCarriesOn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    for (const HostileFile& file : hostileFiles()) {
        if (!file.message.isEmpty())
            QTest::newRow(file.label) << file.name << file.message;
    }
}

// The clerk points a product at the file in the photo window: the error box says why, the
// window keeps the picture it had. Opened again on the stored path, the window shows the error
// and opens empty. (A folder typed into the dialog opens the folder; a stored path names one.)
void TestHostilePictures::photoWindowCarriesOn()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString path = m_temp.filePath(name);
    QString expected = message.contains(QLatin1String("%1")) ? message.arg(path) : message;
    if (!expected.endsWith(QLatin1Char(')')))
        expected += QLatin1Char('.'); // the error box ends a sentence after a letter
    const QString catalogue = m_temp.filePath(QStringLiteral("catalogue"));
    QDir(catalogue).removeRecursively();
    QVERIFY(uitest::generateSampleCatalogue(catalogue));
    Session::defaultSession().addPassword(QStringLiteral("2718203"));
    LookupScreen::configure("Tipo=Standard\nCaminho=" + QFile::encodeName(catalogue));
    LookupScreen screen;
    screen.open();
    screen.search("EAplicacao", QStringLiteral("100001")); // its photo is 400 x 300
    const auto pictureOf = [](QWidget* window) {
        return window->findChild<PictureView*>(QStringLiteral("IFotoProduto"))->picture();
    };

    if (name != QLatin1String("folder.jpg")) {
        QSize kept;
        QVERIFY(screen.photoCommand([&](QWidget* window) {
            const auto answered = uitest::onNextModal([&](QWidget* dialog) {
                auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(fileName);
                fileName->setText(path);
                QTest::keyClick(fileName, Qt::Key_Return);
            });
            auto* button = window->findChild<QWidget*>(QStringLiteral("SBAlterarFoto"));
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            QVERIFY(*answered);
            QVERIFY(window->isVisible());
            kept = pictureOf(window).size();
        }));
        QCOMPARE(screen.takeErrors(), QStringList{expected});
        QCOMPARE(kept, QSize(400, 300));
    } else {
        DataSet& products = screen.products();
        products.edit();
        products.fieldByName(QStringLiteral("Foto")).setAsString(path);
        products.post();
    }

    PictureKind shown = PictureKind::Jpeg;
    QVERIFY(screen.photoCommand([&](QWidget* window) { shown = pictureOf(window).kind(); }));
    QCOMPARE(screen.takeErrors(), QStringList{expected});
    QCOMPARE(shown, PictureKind::None);
}

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestHostilePictures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostilepictures.moc"
