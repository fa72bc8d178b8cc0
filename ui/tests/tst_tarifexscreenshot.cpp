// The windows on a real X server (Xvfb) under a window manager (openbox): the programs
// photograph their screen. The maximised price lookup window shows blue titles with white text,
// silver grid lines and the current row highlighted; the photo window shows the photo fitted
// and centred, and the open-picture dialog its preview. Skipped where Xvfb or openbox is
// missing.

#include "UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tfx::uitest;

namespace {

QJsonObject layoutOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

QRect rectOf(const QJsonValue& v)
{
    const QJsonObject o = v.toObject();
    return QRect(o["x"].toInt(), o["y"].toInt(), o["width"].toInt(), o["height"].toInt());
}

// A process stopped and reaped when the test leaves, however it leaves.
struct OwnedProcess
{
    QProcess process;
    ~OwnedProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000))
                process.kill();
            process.waitForFinished(3000);
        }
    }
};

} // namespace

class TestTarifexScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void maximisedWindowOnXvfb();
    void photoWindowAndDialogOnXvfb();

private:
    // Runs a shot program on the display; false if it failed.
    bool runShot(const QString& program, const QString& out);

    QTemporaryDir m_temp;
    QString m_sample;
    QProcessEnvironment m_env;
    OwnedProcess m_server;
    OwnedProcess m_windowManager;
};

void TestTarifexScreenshot::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        QSKIP("needs Xvfb and openbox");

    QVERIFY(m_temp.isValid());
    m_sample = m_temp.filePath(QStringLiteral("sample"));
    QVERIFY(generateSampleCatalogue(m_sample));
    // Each shot program reads the Vorlane.ini beside it.
    for (const char* program : {TARIFEX_WINDOW_SHOT_EXE, TARIFEX_PHOTO_SHOT_EXE}) {
        QFile ini(QFileInfo(QString::fromLocal8Bit(program)).absolutePath() +
                  QStringLiteral("/Vorlane.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[BDados]\r\nTipo=Standard\r\nCaminho=" + m_sample.toLocal8Bit() + "\r\n");
    }

    // Xvfb picks a free display and writes its number into a file.
    const QString displayFile = m_temp.filePath(QStringLiteral("display"));
    m_server.process.start(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"),
                            QStringLiteral("exec \"$0\" -displayfd 3 -screen 0 1024x768x24 "
                                           "-nolisten tcp 3>\"$1\""),
                            xvfb, displayFile});
    QVERIFY(m_server.process.waitForStarted());
    QString display;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile f(displayFile);
            if (f.open(QIODevice::ReadOnly))
                display = QString::fromLatin1(f.readAll()).trimmed();
            return !display.isEmpty();
        }(),
        10000);

    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_windowManager.process.setProcessEnvironment(m_env);
    m_windowManager.process.start(openbox, {});
    QVERIFY(m_windowManager.process.waitForStarted());
    QTest::qWait(500);
}

bool TestTarifexScreenshot::runShot(const QString& program, const QString& out)
{
    QProcess shot;
    shot.setProcessEnvironment(m_env);
    shot.setProcessChannelMode(QProcess::MergedChannels);
    shot.start(program, {out});
    const bool finished = shot.waitForFinished(60000);
    qInfo("%s", shot.readAll().trimmed().constData());
    return finished && shot.exitStatus() == QProcess::NormalExit && shot.exitCode() == 0;
}

void TestTarifexScreenshot::maximisedWindowOnXvfb()
{
    const QString shot = m_temp.filePath(QStringLiteral("tarifex.png"));
    QVERIFY(runShot(QStringLiteral(TARIFEX_WINDOW_SHOT_EXE), shot));

    const QImage screen(shot);
    QVERIFY(!screen.isNull());
    const QJsonObject layout = layoutOf(shot + QStringLiteral(".json"));

    QVERIFY(layout["maximised"].toBool());
    QCOMPARE(rectOf(layout["window"]), rectOf(layout["screen"]));

    // The description title: pure blue, with white text inside its raised edge.
    const QRect title = rectOf(layout["titleOfDescription"]);
    QCOMPARE(screen.pixelColor(title.left() + 3, title.top() + 3), QColor(0, 0, 255));
    int white = 0;
    for (int x = title.left() + 3; x < title.right() - 3; ++x)
        for (int y = title.top() + 3; y < title.bottom() - 3; ++y)
            white += screen.pixelColor(x, y) == QColor(255, 255, 255);
    QVERIFY2(white > 20, qPrintable(QString::number(white)));

    // The current row (the first) highlighted on every cell; silver lines between the cells of
    // the next row.
    QCOMPARE(layout["currentRow"].toInt(), 0);
    const QColor highlight(layout["highlight"].toString());
    const int rowHeight = layout["rowHeight"].toInt();
    const QJsonObject cells = layout["firstRowCells"].toObject();
    for (const QString& key : cells.keys()) {
        const QRect cell = rectOf(cells[key]);
        QCOMPARE(screen.pixelColor(cell.left() + 1, cell.bottom() - 1), highlight);
        QCOMPARE(screen.pixelColor(cell.right(), cell.top() + rowHeight + rowHeight / 2),
                 QColor(192, 192, 192));
    }
}

void TestTarifexScreenshot::photoWindowAndDialogOnXvfb()
{
    const QString out = m_temp.filePath(QStringLiteral("photo"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(runShot(QStringLiteral(TARIFEX_PHOTO_SHOT_EXE), out));

    // The photo window: centred on the screen, the dress photo reduced into the middle of the
    // picture area with the button face on either side, the glyph left of the caption.
    QImage screen(out + QStringLiteral("/photo-window.png"));
    QVERIFY(!screen.isNull());
    QJsonObject layout = layoutOf(out + QStringLiteral("/photo-window.png.json"));
    const QRect frame = rectOf(layout["frame"]);
    const QRect display = rectOf(layout["screen"]);
    QVERIFY(qAbs(frame.center().x() - display.center().x()) <= 8);
    QVERIFY(qAbs(frame.center().y() - display.center().y()) <= 20);
    const QRect area = rectOf(layout["pictureArea"]);
    const QRect picture = rectOf(layout["picture"]);
    QCOMPARE(area.size(), QSize(840, 621));
    QCOMPARE(picture, QRect(area.left() + 265, area.top(), 310, 621));
    const QColor face(layout["buttonFace"].toString());
    QCOMPARE(screen.pixelColor(area.left() + 100, area.center().y()), face);
    QCOMPARE(screen.pixelColor(area.right() - 100, area.center().y()), face);
    QVERIFY(screen.pixelColor(picture.center()) != face);
    // Told to the window manager: resize, maximise and close but no minimise; belonging to the
    // price lookup window, and modal.
    const QString hints = layout["windowManagerHints"].toString();
    const QRegularExpression motif(QStringLiteral("_MOTIF_WM_HINTS\\S* = 0x\\w+, (0x\\w+)"));
    bool parsed = false;
    const uint functions = motif.match(hints).captured(1).toUInt(&parsed, 16);
    QVERIFY2(parsed, qPrintable(hints));
    QCOMPARE(functions & 0x3e, 0x36u); // resize 0x2, move 0x4, maximise 0x10, close 0x20
    QVERIFY2(hints.contains(QStringLiteral("window id # 0x") + layout["mainWindowId"].toString()),
             qPrintable(hints));
    QVERIFY2(hints.contains(QStringLiteral("_NET_WM_STATE_MODAL")), qPrintable(hints));

    const QRect button = rectOf(layout["button"]);
    QCOMPARE(button.width(), area.width() + 2);
    int glyphPixels = 0;
    for (int x = button.left(); x < button.center().x(); ++x)
        for (int y = button.top(); y <= button.bottom(); ++y)
            glyphPixels += screen.pixelColor(x, y) != face;
    QVERIFY2(glyphPixels > 60, qPrintable(QString::number(glyphPixels)));

    // The dialog previewing the 400x300 shirt: caption and picture in its pane.
    screen = QImage(out + QStringLiteral("/open-picture-dialog.png"));
    QVERIFY(!screen.isNull());
    layout = layoutOf(out + QStringLiteral("/open-picture-dialog.png.json"));
    QCOMPARE(layout["caption"].toString(), QStringLiteral(" (400x300)"));
    const QRect preview = rectOf(layout["preview"]);
    QVERIFY(rectOf(layout["previewArea"]).contains(preview));
    QVERIFY(qAbs(preview.width() * 3 - preview.height() * 4) <= 4);
    QVERIFY(screen.pixelColor(preview.center()) != QColor(Qt::white));
}

QTEST_GUILESS_MAIN(TestTarifexScreenshot)
#include "tst_tarifexscreenshot.moc"
