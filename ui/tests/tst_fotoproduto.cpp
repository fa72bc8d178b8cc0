// The photo window over the sample catalogue in Paradox tables: the photo command, the form,
// placement on the active window's monitor, fitting at the designed size and maximised, the
// stored paths and their error boxes, and changing the photo, byte by byte in Cad_Produtos.DB.

#include "Application.h"
#include "Catalogue.h"
#include "Database.h"
#include "ErrorBoxRecorder.h"
#include "OpenPictureDialog.h"
#include "PictureView.h"
#include "Query.h"
#include "Session.h"
#include "SpeedButton.h"
#include "UFotoProduto.h"
#include "UTarifex.h"
#include "UiTestSupport.h"

#include <QFontInfo>
#include <QFrame>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace tfx;
using namespace tfx::uitest;

namespace {

// The offscreen screens the tests run on: a large primary monitor and a second one to its
// right, with no window frames so that client areas are exact; 96 logical pixels per inch
// unless the test that runs itself again with larger system fonts says otherwise.
const char kScreenDpi[] = "TARIFEX_TEST_SCREEN_DPI";

QByteArray screensConfiguration()
{
    const QByteArray dpi = qEnvironmentVariableIsSet(kScreenDpi) ? qgetenv(kScreenDpi) : "96";
    return R"({
  "windowFrameMargins": false,
  "screens": [
    {"name": "Left", "x": 0, "y": 0, "width": 1600, "height": 1200, "logicalDpi": )" +
           dpi + R"(},
    {"name": "Right", "x": 1600, "y": 0, "width": 1280, "height": 1024, "logicalDpi": )" +
           dpi + R"(}
  ]
})";
}

// The Foto field of Cad_Produtos: 255 bytes, padded with zeros; the header's change counter.
constexpr int kFotoSize = 255;
constexpr int kChangeCounter = 0x2D;

QByteArray fotoFieldBytes(const QString& foto)
{
    QByteArray bytes = foto.left(kFotoSize).toLatin1();
    return bytes + QByteArray(kFotoSize - bytes.size(), '\0');
}

// The table as it must be after the one write: the Foto bytes of the record that held
// `oldFoto` (found exactly once) replaced, and the change counter bumped; nothing else.
QByteArray withFotoPatched(const QByteArray& table, const QString& oldFoto, const QString& newFoto)
{
    const QByteArray oldField = fotoFieldBytes(oldFoto);
    const qsizetype at = table.indexOf(oldField);
    if (at < 0 || table.indexOf(oldField, at + 1) >= 0)
        return QByteArray("the old Foto is not in the table exactly once");
    QByteArray expected = table;
    expected.replace(at, kFotoSize, fotoFieldBytes(newFoto));
    expected[kChangeCounter] = char(uchar(table[kChangeCounter]) + 1);
    return expected;
}

using FolderBytes = QMap<QString, QByteArray>;

FolderBytes folderBytes(const QString& folder)
{
    FolderBytes files;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), f.readAll());
    }
    return files;
}

// The first offset where two files differ, or -1: a readable failure for large files.
qsizetype firstDifference(const QByteArray& a, const QByteArray& b)
{
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a[i] != b[i])
            return i;
    }
    return a.size() == b.size() ? -1 : qMin(a.size(), b.size());
}

// Another program writing the Foto of one product: a connection of its own through the engine.
void writeFotoAsAnotherProgram(const QString& folder, const QString& code, const QString& foto)
{
    Session session;
    Database database(session);
    database.setDriverName(QStringLiteral("STANDARD"));
    database.params() << QStringLiteral("PATH=") + folder;
    Query query(QStringLiteral("QOutroPrograma"), database);
    query.sql() << QStringLiteral("SELECT Produto, Foto FROM Cad_Produtos")
                << QStringLiteral("WHERE Produto = '%1'").arg(code);
    query.open();
    query.edit();
    query.fieldByName(QStringLiteral("Foto")).setAsString(foto);
    query.post();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFotoProduto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void photoCommandShowsTheWindowModally();
    void designedForm();
    void flatButtonLooks_data();
    void flatButtonLooks();
    void placedOnTheActiveWindowsMonitor_data();
    void placedOnTheActiveWindowsMonitor();
    void fitsAtTheDesignedSize_data();
    void fitsAtTheDesignedSize();
    void refitsWhenMaximised_data();
    void refitsWhenMaximised();
    void scaledWithLargerSystemFonts();
    void storedPaths_data();
    void storedPaths();
    void changePhoto_data();
    void changePhoto();
    void changePhotoCancelled();
    void changePhotoRefused_data();
    void changePhotoRefused();

private:
    void openWindow(const QString& folder);
    void selectProduct(const QString& code);
    std::unique_ptr<TFFotoProduto> showPhotoWindow();
    QString freshCatalogue();
    QString currentFoto() const;
    QLineEdit* box(const char* name) const
    {
        return m_window->findChild<QLineEdit*>(QLatin1String(name));
    }
    static PictureView* pictureArea(QWidget* photoWindow)
    {
        return photoWindow->findChild<PictureView*>(QStringLiteral("IFotoProduto"));
    }
    static QSize shownSize(QWidget* photoWindow);
    // Clicks "Alterar foto" and answers the open-picture dialog: `typed` as the file name and
    // Enter, or Cancel when `typed` is null.
    void changePhotoTo(TFFotoProduto& photoWindow, const QString& typed);

    QTemporaryDir m_temp;
    QString m_sample;
    QString m_startFolder;
    int m_catalogues = 0;
    std::unique_ptr<TFTarifex> m_window;
    ErrorBoxRecorder m_boxes;
};

void TestFotoProduto::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_sample = m_temp.filePath(QStringLiteral("sample"));
    QVERIFY(generateSampleCatalogue(m_sample));
    m_startFolder = QDir::currentPath();
}

void TestFotoProduto::cleanup()
{
    if (m_window)
        m_window->close();
    m_window.reset();
    QDir::setCurrent(m_startFolder);
    m_boxes.clear();
}

void TestFotoProduto::openWindow(const QString& folder)
{
    writeConfiguration(folder);
    m_window = std::make_unique<TFTarifex>(Session::defaultSession(), testConfigFile());
    m_window->show();
    if (!QTest::qWaitForWindowActive(m_window.get(), 1000))
        m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Lists exactly one product by its code, which becomes the current row.
void TestFotoProduto::selectProduct(const QString& code)
{
    QLineEdit* edit = box("EAplicacao");
    edit->setFocus(Qt::MouseFocusReason);
    edit->setText(code);
    QTest::keyClick(edit, Qt::Key_Return);
    const DataSet& products = m_window->catalogue().qProdutos();
    QCOMPARE(products.recNo(), 0);
    QCOMPARE(products.fieldByName(QStringLiteral("Produto")).asString(), code);
}

// The photo window over the current row, as the photo command builds it, shown without
// waiting for it to close.
std::unique_ptr<TFFotoProduto> TestFotoProduto::showPhotoWindow()
{
    auto window =
        std::make_unique<TFFotoProduto>(m_window->catalogue().qProdutos(), m_window.get());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

QString TestFotoProduto::freshCatalogue()
{
    const QString folder = m_temp.filePath(QStringLiteral("catalogue-%1").arg(++m_catalogues));
    return copyCatalogueTables(m_sample, folder) ? folder : QString();
}

QString TestFotoProduto::currentFoto() const
{
    return m_window->catalogue().qProdutos().fieldByName(QStringLiteral("Foto")).asString();
}

QSize TestFotoProduto::shownSize(QWidget* photoWindow)
{
    const Picture& picture = pictureArea(photoWindow)->picture();
    return picture.kind() == PictureKind::None ? QSize() : picture.size();
}

void TestFotoProduto::changePhotoTo(TFFotoProduto& photoWindow, const QString& typed)
{
    const auto answered = onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<OpenPictureDialog*>(modal);
        QVERIFY(dialog);
        if (typed.isNull()) {
            dialog->reject();
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    auto* button = photoWindow.findChild<SpeedButton*>(QStringLiteral("SBAlterarFoto"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QVERIFY(*answered);
}

// ---------------------------------------------------------------------------------------------

void TestFotoProduto::photoCommandShowsTheWindowModally()
{
    openWindow(m_sample);
    selectProduct(QStringLiteral("100001"));
    QPointer<QWidget> shown;
    const auto answered = onNextModal([&](QWidget* modal) {
        shown = modal;
        QVERIFY(qobject_cast<TFFotoProduto*>(modal));
        QCOMPARE(FFotoProduto, modal);
        QCOMPARE(modal->windowTitle(), QStringLiteral("FFotoProduto"));
        QCOMPARE(modal->parentWidget(), m_window.get());
        QCOMPARE(modal->windowModality(), Qt::ApplicationModal);
        QCOMPARE(shownSize(modal), QSize(400, 300));
        // Esc does nothing; the title bar's close button closes it.
        QTest::keyClick(modal, Qt::Key_Escape);
        QVERIFY(modal->isVisible());
        modal->close();
    });
    QTest::keyClick(box("EAplicacao"), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(*answered);
    QVERIFY(shown.isNull()); // destroyed on close
    QCOMPARE(FFotoProduto, nullptr);
    QCOMPARE(m_boxes.texts(), QStringList());
}

void TestFotoProduto::designedForm()
{
    openWindow(m_sample);
    selectProduct(QStringLiteral("100001"));
    const auto window = showPhotoWindow();
    QVERIFY(window);

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(window->minimumSize() != window->maximumSize()); // sizeable
    QCOMPARE(window->palette().color(window->backgroundRole()),
             window->palette().color(QPalette::Button));
    const QFontInfo font(window->font());
    QCOMPARE(font.family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(font.pixelSize(), 11);

    // The client area of the designed bounds: the button bar, then the picture area.
    QCOMPARE(window->size(), TFFotoProduto::DesignedClientSize);
    auto* painel1 = window->findChild<QFrame*>(QStringLiteral("Painel1"));
    auto* panel2 = window->findChild<QFrame*>(QStringLiteral("Panel2"));
    auto* button = window->findChild<SpeedButton*>(QStringLiteral("SBAlterarFoto"));
    QCOMPARE(painel1->geometry(), QRect(0, 0, 842, 22));
    QCOMPARE(panel2->geometry(), QRect(0, 22, 842, 623));
    for (const QFrame* panel : {painel1, panel2}) {
        QCOMPARE(panel->frameShape(), QFrame::Panel);
        QCOMPARE(panel->frameShadow(), QFrame::Raised);
        QCOMPARE(panel->lineWidth(), 1);
    }
    QCOMPARE(pictureArea(window.get())->geometry(), QRect(1, 1, 840, 621));
    QCOMPARE(button->geometry(), QRect(0, 0, 842, 22));
    QCOMPARE(button->text(), QStringLiteral("Alterar foto"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->toolTip().isEmpty());

    // The glyph: 16x16, its bottom-left colour transparent, the rest of the picture opaque.
    const QImage glyph = button->glyph().toImage();
    QCOMPARE(glyph.size(), QSize(16, 16));
    QCOMPARE(qAlpha(glyph.pixel(0, 15)), 0);
    QCOMPARE(qAlpha(glyph.pixel(5, 10)), 255);
    QVERIFY(button->glyph(false).toImage() != glyph);
}

void TestFotoProduto::flatButtonLooks_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("topLeftRole"); // of the edge's top-left pixel; Button: no edge
    QTest::addColumn<int>("bottomRightRole");
    QTest::addColumn<int>("shift"); // of the glyph and caption
    QTest::newRow("idle") << "idle" << int(QPalette::Button) << int(QPalette::Button) << 0;
    QTest::newRow("pointer over it") << "hover" << int(QPalette::Light) << int(QPalette::Dark) << 0;
    QTest::newRow("pressed") << "pressed" << int(QPalette::Dark) << int(QPalette::Light) << 1;
}

void TestFotoProduto::flatButtonLooks()
{
    QFETCH(QString, state);
    QFETCH(int, topLeftRole);
    QFETCH(int, bottomRightRole);
    QFETCH(int, shift);
    openWindow(m_sample);
    const auto window = showPhotoWindow();
    QVERIFY(window);
    auto* button = window->findChild<SpeedButton*>(QStringLiteral("SBAlterarFoto"));
    const QRgb face = button->palette().color(QPalette::Button).rgb();
    // Where glyph and caption are drawn: the bounding box of what is not button face inside
    // the edge.
    const auto content = [&](const QImage& image) {
        QRect box;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if (image.pixel(x, y) != face)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    QTest::mouseMove(window->windowHandle(), QPoint(10, 300)); // away from the button
    const QRect idleContent =
        content(button->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // Glyph and caption centred together, 4 pixels apart: 16 + 4 + the caption's width.
    const int captionWidth = button->fontMetrics().horizontalAdvance(button->text());
    QVERIFY(qAbs(idleContent.center().x() - button->rect().center().x()) <= 1);
    QVERIFY(qAbs(idleContent.width() - (16 + 4 + captionWidth)) <= 2);

    // Through the window, which tells the button that the pointer entered it.
    if (state != QLatin1String("idle"))
        QTest::mouseMove(window->windowHandle(),
                         button->mapTo(window.get(), button->rect().center()));
    if (state == QLatin1String("pressed"))
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPalette palette = button->palette();
    QCOMPARE(shown.pixel(0, 0), palette.color(QPalette::ColorRole(topLeftRole)).rgb());
    QCOMPARE(shown.pixel(shown.width() - 1, shown.height() - 1),
             palette.color(QPalette::ColorRole(bottomRightRole)).rgb());
    QCOMPARE(content(shown), idleContent.translated(shift, shift));
    if (state == QLatin1String("pressed")) {
        // Released elsewhere: no click.
        QTest::mouseMove(window->windowHandle(), QPoint(10, 300));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(10, 300));
    }
    QCOMPARE(m_boxes.texts(), QStringList());
}

void TestFotoProduto::placedOnTheActiveWindowsMonitor_data()
{
    QTest::addColumn<QString>("monitor");
    QTest::addColumn<QPoint>("topLeft");
    // Centred: ((1600 - 850) / 2, (1200 - 679) / 2) on the primary monitor, and the same on the
    // second monitor, which starts at x 1600.
    QTest::newRow("primary") << "Left" << QPoint(375, 260);
    QTest::newRow("second monitor") << "Right" << QPoint(1600 + 215, 172);
}

void TestFotoProduto::placedOnTheActiveWindowsMonitor()
{
    QFETCH(QString, monitor);
    QFETCH(QPoint, topLeft);
    openWindow(m_sample);
    if (monitor != QLatin1String("Left")) {
        m_window->setWindowState(Qt::WindowNoState);
        m_window->setGeometry(QRect(1700, 100, 1000, 700));
        QTRY_COMPARE(m_window->screen()->name(), monitor);
    }
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const auto window = showPhotoWindow();
    QVERIFY(window);
    QCOMPARE(window->screen()->name(), monitor);
    QCOMPARE(window->frameGeometry().topLeft(), topLeft);
}

void TestFotoProduto::fitsAtTheDesignedSize_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QRect>("drawn");
    // In the 840 x 621 picture area.
    QTest::newRow("400x300 at its own size") << "100001" << QRect(220, 160, 400, 300);
    QTest::newRow("2048x1024 reduced") << "100002" << QRect(0, 100, 840, 420);
    QTest::newRow("1000x800 reduced") << "100003" << QRect(32, 0, 776, 621);
    QTest::newRow("1024x2048 reduced") << "100004" << QRect(265, 0, 310, 621);
}

void TestFotoProduto::fitsAtTheDesignedSize()
{
    QFETCH(QString, code);
    QFETCH(QRect, drawn);
    openWindow(m_sample);
    selectProduct(code);
    const auto window = showPhotoWindow();
    QVERIFY(window);
    PictureView* area = pictureArea(window.get());
    QCOMPARE(area->contentsRect().size(), QSize(840, 621));
    QCOMPARE(area->drawnRect(), drawn);

    // On the screen: the picture, reduced by dropping pixels, in that rectangle and the button
    // face around it.
    const QImage shown = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture =
        area->picture().render(drawn.size()).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.copy(drawn), picture);
    const QRgb face = area->palette().color(QPalette::Button).rgb();
    const QRect around[] = {
        QRect(0, 0, 840, drawn.top()), QRect(0, drawn.bottom() + 1, 840, 621 - drawn.bottom() - 1),
        QRect(0, 0, drawn.left(), 621), QRect(drawn.right() + 1, 0, 840 - drawn.right() - 1, 621)};
    for (const QRect& part : around) {
        for (int y = part.top(); y <= part.bottom(); y += 7)
            for (int x = part.left(); x <= part.right(); x += 7)
                QCOMPARE(shown.pixel(x, y), face);
    }
}

void TestFotoProduto::refitsWhenMaximised_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QRect>("maximised");
    QTest::addColumn<QRect>("restored");
    // Maximised on the 1600 x 1200 primary monitor the picture area is 1598 x 1176.
    QTest::newRow("400x300 re-centred")
        << "100001" << QRect(599, 438, 400, 300) << QRect(220, 160, 400, 300);
    QTest::newRow("2048x1024 re-fitted")
        << "100002" << QRect(0, 188, 1598, 799) << QRect(0, 100, 840, 420);
    QTest::newRow("1000x800 back to its own size")
        << "100003" << QRect(299, 188, 1000, 800) << QRect(32, 0, 776, 621);
    QTest::newRow("1024x2048 re-fitted")
        << "100004" << QRect(505, 0, 588, 1176) << QRect(265, 0, 310, 621);
}

void TestFotoProduto::refitsWhenMaximised()
{
    QFETCH(QString, code);
    QFETCH(QRect, maximised);
    QFETCH(QRect, restored);
    openWindow(m_sample);
    selectProduct(code);
    const auto window = showPhotoWindow();
    QVERIFY(window);
    PictureView* area = pictureArea(window.get());
    auto* painel1 = window->findChild<QFrame*>(QStringLiteral("Painel1"));
    auto* button = window->findChild<SpeedButton*>(QStringLiteral("SBAlterarFoto"));

    window->showMaximized();
    QTRY_COMPARE(window->size(), QSize(1600, 1200));
    QCOMPARE(area->drawnRect(), maximised);
    QCOMPARE(button->width(), painel1->width());
    QCOMPARE(button->width(), 1600);

    window->showNormal();
    QTRY_COMPARE(window->size(), TFFotoProduto::DesignedClientSize);
    QCOMPARE(area->drawnRect(), restored);
    QCOMPARE(button->width(), 842);
}

void TestFotoProduto::scaledWithLargerSystemFonts()
{
    if (!qEnvironmentVariableIsSet(kScreenDpi)) {
        // The screens are set up once per process: this test runs in a process of its own
        // whose system has 120 pixels per inch.
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kScreenDpi), QStringLiteral("120"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("scaledWithLargerSystemFonts")});
        const bool finished = run.waitForFinished(120000);
        const QByteArray output = run.readAll();
        QVERIFY2(finished && run.exitCode() == 0, output.constData());
        return;
    }
    openWindow(m_sample);
    selectProduct(QStringLiteral("100001"));
    const auto window = showPhotoWindow();
    QVERIFY(window);
    // Every designed size times 120 / 96, rounded.
    QCOMPARE(window->size(), QSize(1053, 806));
    QCOMPARE(window->findChild<QFrame*>(QStringLiteral("Painel1"))->height(), 28);
    QCOMPARE(window->findChild<SpeedButton*>(QStringLiteral("SBAlterarFoto"))->size(),
             QSize(1053, 28));
    QCOMPARE(QFontInfo(window->font()).pixelSize(), 14);
    QCOMPARE(pictureArea(window.get())->drawnRect(), QRect(325, 238, 400, 300));
    // Centred on the primary screen by its scaled outer size, 1063 x 849.
    QCOMPARE(window->frameGeometry().topLeft(), QPoint(268, 175));
}

void TestFotoProduto::storedPaths_data()
{
    QTest::addColumn<QString>("foto");
    QTest::addColumn<QString>("file"); // created in the working folder, holding `content`
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QSize>("shown"); // invalid: the window opens empty

    const QString jpg = QStringLiteral("C:\\Fotos\\123.JPG");
    QTest::newRow("Windows path, extension in capitals")
        << jpg << jpg << "photo" << QStringList() << QSize(400, 300);
    QTest::newRow("unknown extension")
        << "C:\\Fotos\\123.gif"
        << "C:\\Fotos\\123.gif"
        << "photo" << QStringList{"Unknown picture file extension (.gif)"} << QSize();
    QTest::newRow("trailing blanks belong to the extension")
        << "C:\\Fotos\\123.JPG  " << jpg << "photo"
        << QStringList{"Unknown picture file extension (.JPG  )"} << QSize();
    QTest::newRow("full stop only in the folder")
        << "C:\\a.b\\foto"
        << "C:\\a.b\\foto"
        << "photo" << QStringList{"Unknown picture file extension (.)"} << QSize();
    QTest::newRow("missing file") << "C:\\Fotos\\ausente.jpg" << QString() << QString()
                                  << QStringList{"Cannot open file C:\\Fotos\\ausente.jpg."}
                                  << QSize();
    QTest::newRow("not a JPEG") << "C:\\Fotos\\texto.jpg"
                                << "C:\\Fotos\\texto.jpg"
                                << "text" << QStringList{"JPEG error #52."} << QSize();
    // An empty JPEG loads; its first paint fails, reported once.
    QTest::newRow("empty JPEG") << "C:\\Fotos\\vazio.jpg"
                                << "C:\\Fotos\\vazio.jpg"
                                << "empty" << QStringList{"JPEG error #41."} << QSize(0, 0);
}

void TestFotoProduto::storedPaths()
{
    QFETCH(QString, foto);
    QFETCH(QString, file);
    QFETCH(QString, content);
    QFETCH(QStringList, boxes);
    QFETCH(QSize, shown);

    const QString folder = freshCatalogue();
    QVERIFY(!folder.isEmpty());
    writeFotoAsAnotherProgram(folder, QStringLiteral("100001"), foto);
    // Relative names, as Windows paths are on this system, resolve in the working folder.
    const QString work = m_temp.filePath(QStringLiteral("work-%1").arg(m_catalogues));
    QVERIFY(QDir().mkpath(work));
    QVERIFY(QDir::setCurrent(work));
    if (!file.isEmpty()) {
        const QByteArray bytes = content == QLatin1String("photo")
                                     ? fileBytes(m_sample + QStringLiteral("/foto-100001.jpg"))
                                 : content == QLatin1String("text") ? QByteArray("no picture\n")
                                                                    : QByteArray();
        QVERIFY(writeFile(QDir(work).filePath(file), bytes));
    }

    openWindow(folder);
    selectProduct(QStringLiteral("100001"));
    QCOMPARE(currentFoto(), foto);
    const auto window = showPhotoWindow();
    QVERIFY(window);
    QTRY_COMPARE(m_boxes.texts(), boxes);
    QCOMPARE(shownSize(window.get()), shown);
    // Painting again reports nothing more.
    window->repaint();
    QTest::qWait(50);
    QCOMPARE(m_boxes.texts(), boxes);
}

void TestFotoProduto::changePhoto_data()
{
    QTest::addColumn<QString>("chosen"); // relative to the temporary folder
    QTest::addColumn<bool>("create");    // a copy of a 400x300 JPEG there
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QSize>("shown");

    QTest::newRow("a bitmap") << "sample/foto-100003.bmp" << false << QStringList()
                              << QSize(1000, 800);
    // A path longer than the field: the first 255 characters are stored, the picture is loaded
    // from the whole path.
    const QString deep =
        QStringLiteral("uma pasta com um nome bem comprido para fotos/").repeated(6);
    QTest::newRow("path longer than 255 characters")
        << deep + "foto.jpg" << true << QStringList() << QSize(400, 300);
    // Stored first; then the picture fails to load and the window keeps the one it had.
    QTest::newRow("unknown extension")
        << "fotos/blusa.gif" << true << QStringList{"Unknown picture file extension (.gif)"}
        << QSize(400, 300);
    QTest::newRow("typed name of a missing file")
        << "fotos/ausente.jpg" << false << QStringList{"Cannot open file %1/fotos/ausente.jpg."}
        << QSize(400, 300);
}

void TestFotoProduto::changePhoto()
{
    QFETCH(QString, chosen);
    QFETCH(bool, create);
    QFETCH(QStringList, boxes);
    QFETCH(QSize, shown);
    const QString path = m_temp.filePath(chosen);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (create)
        QVERIFY(writeFile(path, fileBytes(m_sample + QStringLiteral("/foto-100001.jpg"))));
    for (QString& text : boxes)
        text.replace(QLatin1String("%1"), m_temp.path());

    const QString folder = freshCatalogue();
    QVERIFY(!folder.isEmpty());
    openWindow(folder);
    selectProduct(QStringLiteral("100001"));
    const QString oldFoto = currentFoto();
    const FolderBytes before = folderBytes(folder);
    const auto window = showPhotoWindow();
    QVERIFY(window);
    QCOMPARE(shownSize(window.get()), QSize(400, 300));

    changePhotoTo(*window, path);
    QCOMPARE(m_boxes.texts(), boxes);
    QCOMPARE(shownSize(window.get()), shown);
    QCOMPARE(currentFoto(), path.left(kFotoSize));
    QCOMPARE(m_window->catalogue().qProdutos().state(), DataSet::State::Browse);
    // The chosen file's folder is the current one now.
    QCOMPARE(QDir::currentPath(), QFileInfo(path).absolutePath());

    // Only the Foto bytes of that record, and the change counter, changed.
    FolderBytes expected = before;
    const QString table = QStringLiteral("Cad_Produtos.DB");
    expected[table] = withFotoPatched(before[table], oldFoto, path);
    const FolderBytes after = folderBytes(folder);
    QCOMPARE(after.keys(), expected.keys());
    for (const QString& name : after.keys())
        QVERIFY2(firstDifference(after[name], expected[name]) < 0, qPrintable(name));
}

void TestFotoProduto::changePhotoCancelled()
{
    const QString folder = freshCatalogue();
    QVERIFY(!folder.isEmpty());
    openWindow(folder);
    selectProduct(QStringLiteral("100001"));
    const QString oldFoto = currentFoto();
    const FolderBytes before = folderBytes(folder);
    const QString currentFolder = QDir::currentPath();
    const auto window = showPhotoWindow();
    QVERIFY(window);

    changePhotoTo(*window, QString());
    QCOMPARE(m_boxes.texts(), QStringList());
    QCOMPARE(shownSize(window.get()), QSize(400, 300));
    QCOMPARE(currentFoto(), oldFoto);
    QCOMPARE(QDir::currentPath(), currentFolder);
    QVERIFY(folderBytes(folder) == before);
}

void TestFotoProduto::changePhotoRefused_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QSize>("shown");

    // An empty list has no current product: nothing is written and no row is added.
    QTest::newRow("no current product") << "empty list"
                                        << "QProdutos: Cannot modify an empty dataset." << QSize();
    QTest::newRow("product query closed")
        << "closed"
        << "QProdutos: Dataset not in edit or insert mode." << QSize();
    // Another program changed the row after it was read: nothing is written, and the row
    // stays as it was read, browsing.
    QTest::newRow("row changed by another program")
        << "changed"
        << "Record changed by another user." << QSize(400, 300);
}

void TestFotoProduto::changePhotoRefused()
{
    QFETCH(QString, situation);
    QFETCH(QString, box);
    QFETCH(QSize, shown);
    const QString folder = freshCatalogue();
    QVERIFY(!folder.isEmpty());
    openWindow(folder);
    DataSet& products = m_window->catalogue().qProdutos();
    if (situation == QLatin1String("empty list")) {
        QLineEdit* edit = this->box("EAplicacao");
        edit->setFocus(Qt::MouseFocusReason);
        edit->setText(QStringLiteral("999999"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(products.isEmpty());
    } else {
        selectProduct(QStringLiteral("100001"));
    }
    const QString readFoto = currentFoto();
    if (situation == QLatin1String("closed"))
        products.close();
    const auto window = showPhotoWindow();
    QVERIFY(window);
    if (situation == QLatin1String("changed"))
        writeFotoAsAnotherProgram(folder, QStringLiteral("100001"), QStringLiteral("C:\\b.jpg"));
    const FolderBytes before = folderBytes(folder);

    changePhotoTo(*window, m_sample + QStringLiteral("/foto-100003.bmp"));
    QCOMPARE(m_boxes.texts(), QStringList{box});
    QCOMPARE(shownSize(window.get()), shown);
    QVERIFY(folderBytes(folder) == before);
    QCOMPARE(products.state(), situation == QLatin1String("closed") ? DataSet::State::Inactive
                                                                    : DataSet::State::Browse);
    QCOMPARE(currentFoto(), situation == QLatin1String("closed") ? QString() : readFoto);
}

int main(int argc, char** argv)
{
    QTemporaryDir screens;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.isValid()) {
        const QString config = screens.filePath(QStringLiteral("screens.json"));
        writeFile(config, screensConfiguration());
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestFotoProduto test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fotoproduto.moc"
