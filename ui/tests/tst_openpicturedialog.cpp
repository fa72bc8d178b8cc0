// The open-picture dialog on a folder of real picture files: its file types and what each lists,
// the preview pane and the preview window, the file it returns and the current folder.

#include "Application.h"
#include "ErrorBoxRecorder.h"
#include "OpenPictureDialog.h"
#include "PicturePreviewPane.h"
#include "PictureView.h"
#include "UiTestSupport.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

using namespace tfx;
using namespace tfx::uitest;

namespace {

// Builds one temporary folder, "fotos", holding a subfolder and twelve files whose contents do not
// always match their extension: real JPEG, BMP and ICO data, PNG bytes under .gif, text under
// .jpg, an empty .jpg, and fake metafiles. OpenPictureDialog then runs on that folder. Helpers
// read names straight from the dialog's listView and treeView models, click a file by mapping its
// file system model index through the filter proxy, and find any visible popup. Tests that need
// answers during execute() act through onNextModal once the dialog is modal. cleanup restores the
// process's current folder, which some tests change, and requires that no error box appeared.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Succeeds only if the file opens and every byte is written; an empty array writes 0 bytes,
    // which counts as success, so vazio.jpg exists and is empty.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded in memory, so each file's bytes come from Qt's own writer for that
    // format.
    image.save(&buffer, format);
    return bytes;
}

// A popup window on screen, such as a completion list.
QWidget* visiblePopup()
{
    // Returns the first visible popup, or nullptr when none is shown, which is what the completion
    // test finally expects.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() == Qt::Popup)
            return window;
    }
    return nullptr;
}

QImage colourImage(int width, int height)
{
    // A single solid colour; only the dimensions matter to the tests.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

} // namespace

class TestOpenPictureDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fileTypes();
    void filesListedByFileType_data();
    void filesListedByFileType();
    void fileListOrder();
    void previewPane_data();
    void previewPane();
    void previewFollowsKeys();
    void previewFollowsTypedNames_data();
    void previewFollowsTypedNames();
    void tabOrder();
    void previewWindow();
    void chosenFile_data();
    void chosenFile();
    void completionListClosesWithTheDialog();

private:
    // The names the file list shows once the folder has been read, sorted.
    static QStringList listedNames(OpenPictureDialog& dialog);
    // The names of the (detailed) file list, in its order.
    static QStringList shownNames(OpenPictureDialog& dialog);
    // Clicks a file of the dialog's folder in its (detailed) file list.
    void clickFile(OpenPictureDialog& dialog, const QString& name);

    QTemporaryDir m_temp;
    QString m_folder;
    // The names the file list shows for "All" once the folder has been read and sorted.
    const QStringList m_shownNames = {"pasta", "a.jpg", "B.JPG", "c.jpeg",    "d.bmp",
                                      "e.ico", "f.emf", "g.wmf", "texto.jpg", "vazio.jpg"};
    // Holds the current folder at start, restored after every test.
    QString m_startFolder;
    ErrorBoxRecorder m_boxes;
};

void TestOpenPictureDialog::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_startFolder = QDir::currentPath();
    m_folder = m_temp.filePath(QStringLiteral("fotos"));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/pasta")));
    // One JPEG is shared by three names, which differ in extension and in case.
    const QByteArray jpeg = encoded(colourImage(400, 300), "JPEG");
    // The .gif, .png and .txt files match no file type, so they are never listed; texto.jpg and
    // vazio.jpg match by name but cannot be decoded.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"a.jpg", jpeg},
        {"B.JPG", jpeg},
        {"c.jpeg", jpeg},
        {"d.bmp", encoded(colourImage(40, 20), "BMP")},
        {"e.ico", encoded(colourImage(16, 16), "ICO")},
        {"f.emf", QByteArray("not really a metafile")},
        {"g.wmf", QByteArray("not really a metafile")},
        {"h.gif", encoded(colourImage(10, 10), "PNG")},
        {"i.png", encoded(colourImage(10, 10), "PNG")},
        {"j.txt", QByteArray("text")},
        {"vazio.jpg", QByteArray()},
        {"texto.jpg", QByteArray("text")},
    };
    for (const auto& file : files)
        QVERIFY(writeFile(m_folder + QLatin1Char('/') + QLatin1String(file.name), file.bytes));
}

void TestOpenPictureDialog::cleanup()
{
    // chosenFile and completionListClosesWithTheDialog change the process's current folder.
    QDir::setCurrent(m_startFolder);
    QCOMPARE(m_boxes.texts(), QStringList()); // the dialog never shows an error
}

QStringList TestOpenPictureDialog::listedNames(OpenPictureDialog& dialog)
{
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    // Only the rows under rootIndex are read, meaning the shown folder's entries. They are sorted
    // case-insensitively so the comparison does not depend on display order; that is why "pasta"
    // falls between "g.wmf" and "texto.jpg".
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names << list->model()->index(row, 0, list->rootIndex()).data().toString();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList TestOpenPictureDialog::shownNames(OpenPictureDialog& dialog)
{
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QStringList names;
    // Not sorted: this keeps the view's own order, which fileListOrder checks.
    for (int row = 0; row < files->model()->rowCount(files->rootIndex()); ++row)
        names << files->model()->index(row, 0, files->rootIndex()).data().toString();
    return names;
}

void TestOpenPictureDialog::clickFile(OpenPictureDialog& dialog, const QString& name)
{
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // The list shows the file system model through the dialog's filter model.
    auto* shown = qobject_cast<QAbstractProxyModel*>(files->model());
    auto* model = shown ? qobject_cast<QFileSystemModel*>(shown->sourceModel()) : nullptr;
    QVERIFY(files->isVisible() && model);
    // The file's path is turned into a file system model index, then mapped into the filter model
    // the view shows. QTRY waits because the model reads the folder asynchronously and the row
    // gets a rectangle only once it is laid out.
    const QModelIndex index = shown->mapFromSource(model->index(dialog.directory().filePath(name)));
    QTRY_VERIFY(index.isValid() && files->visualRect(index).isValid());
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(index).center());
}

void TestOpenPictureDialog::fileTypes()
{
    OpenPictureDialog dialog;
    const QStringList expected = {
        "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)",
        "JPEG Image File (*.jpg)",
        "JPEG Image File (*.jpeg)",
        "Bitmaps (*.bmp)",
        "Icons (*.ico)",
        "Enhanced Metafiles (*.emf)",
        "Metafiles (*.wmf)",
    };
    QCOMPARE(dialog.nameFilters(), expected);
    QCOMPARE(dialog.selectedNameFilter(), expected.first());
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QCOMPARE(types->currentText(), expected.first());
    // The tests find the dialog's parts by object name (listView, treeView, fileTypeCombo), which
    // exist only in Qt's own dialog.
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
}

void TestOpenPictureDialog::filesListedByFileType_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QStringList>("listed");
    // Folders are always listed; extensions match whatever their case.
    QTest::newRow("All") << 0 << QStringList{"a.jpg", "B.JPG", "c.jpeg", "d.bmp",     "e.ico",
                                             "f.emf", "g.wmf", "pasta",  "texto.jpg", "vazio.jpg"};
    QTest::newRow("jpg") << 1 << QStringList{"a.jpg", "B.JPG", "pasta", "texto.jpg", "vazio.jpg"};
    QTest::newRow("jpeg") << 2 << QStringList{"c.jpeg", "pasta"};
    QTest::newRow("bmp") << 3 << QStringList{"d.bmp", "pasta"};
    QTest::newRow("ico") << 4 << QStringList{"e.ico", "pasta"};
    QTest::newRow("emf") << 5 << QStringList{"f.emf", "pasta"};
    QTest::newRow("wmf") << 6 << QStringList{"g.wmf", "pasta"};
}

void TestOpenPictureDialog::filesListedByFileType()
{
    QFETCH(int, fileType);
    QFETCH(QStringList, listed);
    OpenPictureDialog dialog;
    dialog.setDirectory(m_folder);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Chosen with the keyboard, as a user would.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    types->setFocus();
    // Each Down moves one entry from "All"; for example, fileType 3 takes three presses and
    // selects "Bitmaps (*.bmp)".
    for (int step = 0; step < fileType; ++step)
        QTest::keyClick(types, Qt::Key_Down);
    QCOMPARE(types->currentIndex(), fileType);
    // QTRY is needed because the listing changes only after the folder is read and the filter is
    // applied.
    QTRY_COMPARE(listedNames(dialog), listed);
}

// Folders first, then the files in natural order whatever their case: the file system model's
// order, which the file list keeps through the file type filter.
void TestOpenPictureDialog::fileListOrder()
{
    OpenPictureDialog dialog;
    dialog.setDirectory(m_folder);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // QTRY is needed because the listing arrives asynchronously.
    QTRY_COMPARE(shownNames(dialog), m_shownNames);
}

void TestOpenPictureDialog::previewPane_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("picture"); // invalid: "(None)"

    QTest::newRow("JPEG") << "a.jpg"
                          << " (400x300)" << QSize(400, 300);
    // The picture keeps its 16x16 size; only the drawn rectangle grows to fit the pane.
    QTest::newRow("small icon, enlarged") << "e.ico"
                                          << " (16x16)" << QSize(16, 16);
    QTest::newRow("bitmap") << "d.bmp"
                            << " (40x20)" << QSize(40, 20);
    QTest::newRow("damaged metafile") << "f.emf"
                                      << "Picture:" << QSize();
    QTest::newRow("not a JPEG") << "texto.jpg"
                                << "Picture:" << QSize();
    QTest::newRow("empty JPEG, failing to decode") << "vazio.jpg"
                                                   << "Picture:" << QSize();
    QTest::newRow("folder") << "pasta"
                            << "Picture:" << QSize();
}

void TestOpenPictureDialog::previewPane()
{
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QFETCH(QSize, picture);
    OpenPictureDialog dialog;
    dialog.setDirectory(m_folder);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* pane = dialog.previewPane();
    auto* files = dialog.findChild<QWidget*>(QStringLiteral("splitter"));
    // The pane sits to the right of the file list.
    QVERIFY(pane->mapTo(&dialog, QPoint(0, 0)).x() >=
            files->mapTo(&dialog, QPoint(files->width(), 0)).x());

    clickFile(dialog, file);
    auto* label = pane->findChild<QLabel*>(QStringLiteral("pictureLabel"));
    QTRY_COMPARE(label->text(), caption);
    auto* view = pane->findChild<PictureView*>(QStringLiteral("previewPicture"));
    auto* button = pane->findChild<QPushButton*>(QStringLiteral("previewButton"));
    QCOMPARE(button->text(), QStringLiteral("Preview"));
    // Preview is enabled only when a picture was decoded.
    QCOMPARE(button->isEnabled(), picture.isValid());
    if (!picture.isValid()) {
        QCOMPARE(view->picture().kind(), PictureKind::None);
        QCOMPARE(view->emptyText(), QStringLiteral("(None)"));
        return;
    }
    QCOMPARE(view->picture().size(), picture);
    // Fitted, enlarged when small: it touches two opposite sides and is centred between the
    // other two, keeping its proportions.
    const QRect area = view->contentsRect();
    // For example, a 400x300 picture in a 200x200 area would be drawn 200 wide and 150 high, with
    // 25 pixels above and below. The margins may differ by 1 when the space left over is odd, and
    // the 0.05 ratio tolerance absorbs rounding.
    const QRect drawn = view->drawnRect();
    QVERIFY(area.contains(drawn));
    const bool fullWidth = drawn.left() == area.left() && drawn.right() == area.right();
    const bool fullHeight = drawn.top() == area.top() && drawn.bottom() == area.bottom();
    QVERIFY(fullWidth || fullHeight);
    QVERIFY(qAbs((drawn.left() - area.left()) - (area.right() - drawn.right())) <= 1);
    QVERIFY(qAbs((drawn.top() - area.top()) - (area.bottom() - drawn.bottom())) <= 1);
    QVERIFY(qAbs(double(drawn.width()) / drawn.height() -
                 double(picture.width()) / picture.height()) < 0.05);
}

void TestOpenPictureDialog::previewFollowsKeys()
{
    OpenPictureDialog dialog;
    dialog.setDirectory(m_folder);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The listing must be complete before the keys are sent, or Home and Down would act on a
    // partial list.
    QTRY_COMPARE(shownNames(dialog), m_shownNames);
    auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* label = dialog.previewPane()->findChild<QLabel*>(QStringLiteral("pictureLabel"));
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Home); // the folder
    QTest::keyClick(files, Qt::Key_Down); // a.jpg
    QTRY_COMPARE(label->text(), QStringLiteral(" (400x300)"));
    // Going back up to the folder returns the caption to "Picture:".
    QTest::keyClick(files, Qt::Key_Up);
    QTRY_COMPARE(label->text(), QStringLiteral("Picture:"));
}

void TestOpenPictureDialog::previewFollowsTypedNames_data()
{
    QTest::addColumn<QString>("typed"); // a leading '/' stands for the dialog's folder
    QTest::addColumn<int>("erased");    // characters erased afterwards
    QTest::addColumn<QString>("caption");

    QTest::newRow("name of a picture") << "d.bmp" << 0 << " (40x20)";
    QTest::newRow("full path of a picture") << "/e.ico" << 0 << " (16x16)";
    QTest::newRow("picture's name, then one letter erased") << "d.bmp" << 1 << "Picture:";
}

void TestOpenPictureDialog::previewFollowsTypedNames()
{
    QFETCH(QString, typed);
    QFETCH(int, erased);
    QFETCH(QString, caption);
    // For example, "/e.ico" becomes m_folder followed by "/e.ico".
    if (typed.startsWith(QLatin1Char('/')))
        typed.prepend(m_folder);
    OpenPictureDialog dialog;
    dialog.setDirectory(m_folder);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(shownNames(dialog), m_shownNames);
    auto* label = dialog.previewPane()->findChild<QLabel*>(QStringLiteral("pictureLabel"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name->setFocus();
    QTest::keyClicks(name, typed);
    if (erased > 0) {
        // The test first waits for the full name's preview, so the final check shows the caption
        // reverting after erasing, not a caption that never changed.
        QTRY_VERIFY(label->text() != QStringLiteral("Picture:"));
        for (int i = 0; i < erased; ++i)
            QTest::keyClick(name, Qt::Key_Backspace);
    }
    QTRY_COMPARE(label->text(), caption);
}

// Tab visits the file dialog's widgets in the file dialog's own order, then the preview button.
void TestOpenPictureDialog::tabOrder()
{
    // Walks the focus chain from the window back to itself, keeping widgets that take Tab focus,
    // each named by its object name or, for an unnamed button, by its text.
    const auto tabStops = [](const QWidget& window) {
        QStringList stops;
        for (QWidget* widget = window.nextInFocusChain(); widget != &window;
             widget = widget->nextInFocusChain()) {
            if (!(widget->focusPolicy() & Qt::TabFocus))
                continue;
            const auto* button = qobject_cast<QAbstractButton*>(widget);
            stops << (widget->objectName().isEmpty() && button ? button->text()
                                                               : widget->objectName());
        }
        return stops;
    };
    // A plain non-native open dialog gives the expected order; the preview button must come after
    // all of it.
    QFileDialog plain;
    plain.setOption(QFileDialog::DontUseNativeDialog);
    plain.setAcceptMode(QFileDialog::AcceptOpen);
    plain.setFileMode(QFileDialog::AnyFile);
    OpenPictureDialog dialog;
    QCOMPARE(tabStops(dialog), tabStops(plain) << QStringLiteral("previewButton"));
}

void TestOpenPictureDialog::previewWindow()
{
    OpenPictureDialog dialog;
    dialog.setDirectory(m_folder);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickFile(dialog, QStringLiteral("a.jpg"));
    auto* button = dialog.previewPane()->findChild<QPushButton*>(QStringLiteral("previewButton"));
    QTRY_VERIFY(button->isEnabled());

    // QPointer becomes null if the preview window is deleted, so the later check accepts either a
    // deleted window or a hidden one.
    QPointer<QWidget> preview;
    const auto answered = onNextModal([&](QWidget* modal) {
        preview = modal;
        QCOMPARE(modal->windowTitle(), QStringLiteral("Preview"));
        QVERIFY(modal->minimumSize() != modal->maximumSize()); // sizeable
        auto* view = modal->findChild<PictureView*>();
        QCOMPARE(view->picture().size(), QSize(400, 300));
        modal->resize(300, 300);
        // A 400x300 picture in a 300x300 window is limited by width, so it is drawn 300 wide and
        // 225 high.
        QTRY_COMPARE(view->drawnRect().width(), 300); // fitted to the window
        // Escape closes only the preview; the open dialog must stay visible.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QVERIFY(*answered);
    QVERIFY(!preview || !preview->isVisible());
    QVERIFY(dialog.isVisible());
}

void TestOpenPictureDialog::chosenFile_data()
{
    QTest::addColumn<QString>("start"); // the current folder when the dialog opens
    QTest::addColumn<QString>("typed"); // null: Cancel
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("currentFolder"); // afterwards

    const QString folder = QDir(m_temp.path()).filePath(QStringLiteral("fotos"));
    const QString pasta = folder + QStringLiteral("/pasta");
    QTest::newRow("a file of the folder")
        << folder << "a.jpg" << true << folder + "/a.jpg" << folder;
    QTest::newRow("typed name of a missing file")
        << folder << "nada.jpg" << true << folder + "/nada.jpg" << folder;
    QTest::newRow("file in another folder, by its full path")
        << pasta << folder + "/d.bmp" << true << folder + "/d.bmp" << folder;
    QTest::newRow("cancelled") << pasta << QString() << false << QString() << pasta;
}

void TestOpenPictureDialog::chosenFile()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(bool, chosen);
    QFETCH(QString, fileName);
    QFETCH(QString, currentFolder);
    // The dialog is expected to open in the process's current folder; startedIn records where it
    // actually opened.
    QVERIFY(QDir::setCurrent(start));

    OpenPictureDialog dialog;
    QString startedIn;
    const auto answered = onNextModal([&](QWidget* modal) {
        startedIn = static_cast<QFileDialog*>(modal)->directory().absolutePath();
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The name box starts empty every time.
        QVERIFY(name->text().isEmpty());
        if (typed.isNull()) {
            static_cast<QDialog*>(modal)->reject();
            return;
        }
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    // execute returns true only when a file was accepted; fileName is checked only then.
    QCOMPARE(dialog.execute(), chosen);
    QVERIFY(*answered);
    QCOMPARE(startedIn, start);
    if (chosen)
        QCOMPARE(dialog.fileName(), fileName);
    QCOMPARE(QDir::currentPath(), currentFolder);
}

// Typing a path in the file-name box opens its completion list; Enter chooses the file, and the
// list goes with the dialog instead of staying on screen over the window beneath.
void TestOpenPictureDialog::completionListClosesWithTheDialog()
{
    QVERIFY(QDir::setCurrent(m_folder));
    OpenPictureDialog dialog;
    bool listShown = false;
    const auto answered = onNextModal([&](QWidget* modal) {
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        // Types only part of the name, "d.b", so the completion list has something to complete.
        QTest::keyClicks(name, m_folder + QStringLiteral("/d.b"));
        // The list waits for the folder's listing, which a busy machine gives late.
        QTRY_VERIFY_WITH_TIMEOUT(visiblePopup(), 30000);
        listShown = true;
        // Keys sent to the open list reach the name box through the completer, finishing "d.bmp".
        QTest::keyClicks(visiblePopup(), QStringLiteral("mp"));
        // If the list has already closed, Return goes to the name box instead.
        QTest::keyClick(visiblePopup() ? visiblePopup() : name, Qt::Key_Return);
    });
    QVERIFY(dialog.execute());
    QVERIFY(*answered);
    QVERIFY(listShown);
    // The chosen name comes back with native separators.
    QCOMPARE(dialog.fileName(), QDir::toNativeSeparators(m_folder + QStringLiteral("/d.bmp")));
    // This gives pending timers the chance to reopen a list before the final check.
    QTest::qWait(500); // the folder's listing and the completer's own timers
    QCOMPARE(visiblePopup(), nullptr);
}

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestOpenPictureDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_openpicturedialog.moc"
