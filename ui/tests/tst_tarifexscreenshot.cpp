// The maximised window on a real X server (Xvfb) under a window manager (openbox): the program
// photographs its screen, and the photograph shows blue titles with white text, silver grid
// lines and the current row highlighted. Skipped where Xvfb or openbox is missing.

#include "UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tfx::uitest;

namespace {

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
    void maximisedWindowOnXvfb();
};

void TestTarifexScreenshot::maximisedWindowOnXvfb()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        QSKIP("needs Xvfb and openbox");

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString sample = temp.filePath(QStringLiteral("sample"));
    QVERIFY(generateSampleCatalogue(sample));
    const QString shotProgram = QStringLiteral(TARIFEX_WINDOW_SHOT_EXE);
    QFile ini(QFileInfo(shotProgram).absolutePath() + QStringLiteral("/Vorlane.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[BDados]\r\nTipo=Standard\r\nCaminho=" + sample.toLocal8Bit() + "\r\n");
    ini.close();

    // Xvfb picks a free display and writes its number into a file.
    const QString displayFile = temp.filePath(QStringLiteral("display"));
    OwnedProcess server;
    server.process.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("exec \"$0\" -displayfd 3 -screen 0 1024x768x24 "
                                         "-nolisten tcp 3>\"$1\""),
                          xvfb, displayFile});
    QVERIFY(server.process.waitForStarted());
    QString display;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile f(displayFile);
            if (f.open(QIODevice::ReadOnly))
                display = QString::fromLatin1(f.readAll()).trimmed();
            return !display.isEmpty();
        }(),
        10000);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    OwnedProcess windowManager;
    windowManager.process.setProcessEnvironment(env);
    windowManager.process.start(openbox, {});
    QVERIFY(windowManager.process.waitForStarted());
    QTest::qWait(500);

    const QString shot = temp.filePath(QStringLiteral("tarifex.png"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(shotProgram, {shot});
    QVERIFY(program.waitForFinished(60000));
    const QByteArray output = program.readAll();
    qInfo("%s", output.trimmed().constData());
    QCOMPARE(program.exitCode(), 0);

    const QImage screen(shot);
    QVERIFY(!screen.isNull());
    QFile layoutFile(shot + QStringLiteral(".json"));
    QVERIFY(layoutFile.open(QIODevice::ReadOnly));
    const QJsonObject layout = QJsonDocument::fromJson(layoutFile.readAll()).object();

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

QTEST_GUILESS_MAIN(TestTarifexScreenshot)
#include "tst_tarifexscreenshot.moc"
