// tarifex-window-shot OUT.png: the program as it starts (same start-up, same window), which,
// once the window is up, maximised, filled and still, photographs the whole screen into OUT.png
// and writes beside it OUT.png.json with where the grid's parts are on that screen. Used by the
// screenshot test under Xvfb with a window manager.

#include "GridTitleHeader.h"
#include "ProductGrid.h"
#include "Session.h"
#include "Settings.h"
#include "Startup.h"
#include "UTarifex.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <cstdio>

using namespace tfx;

namespace {

QJsonObject rectJson(const QRect& r)
{
    return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

// Where the checked pixels are, in screen coordinates.
QJsonObject gridLayout(TFTarifex& window)
{
    auto* grid = window.findChild<ProductGrid*>(QStringLiteral("DBGProdutos"));
    const QPoint cells = grid->viewport()->mapToGlobal(QPoint(0, 0));
    const QPoint titles = grid->titleHeader()->viewport()->mapToGlobal(QPoint(0, 0));
    QJsonObject columns;
    for (int c = 0; c < 6; ++c)
        columns[QString::number(c)] =
            rectJson(QRect(cells.x() + grid->columnViewportPosition(c), cells.y(),
                           grid->columnWidth(c), grid->rowHeight(0)));
    return {
        {"titleOfDescription",
         rectJson(QRect(titles.x() + grid->columnViewportPosition(1), titles.y(),
                        grid->columnWidth(1), grid->titleHeader()->height()))},
        {"firstRowCells", columns},
        {"rowHeight", grid->rowHeight(0)},
        {"currentRow", grid->currentRow()},
        {"highlight", grid->palette().color(QPalette::Active, QPalette::Highlight).name()},
        {"window", rectJson(window.frameGeometry())},
        {"screen", rectJson(window.screen()->availableGeometry())},
        {"maximised", window.isMaximized()},
    };
}

// Waits until the window has been up, maximised, filled and unmoved for half a second, then
// photographs the screen and ends the program.
class Photographer : public QObject
{
public:
    Photographer(TFTarifex& window, QString out, QElapsedTimer sinceStart)
        : QObject(&window), m_window(window), m_out(out), m_clock(sinceStart)
    {
        connect(&m_poll, &QTimer::timeout, this, &Photographer::look);
        m_poll.start(100);
    }

private:
    void look()
    {
        auto* grid = m_window.findChild<ProductGrid*>(QStringLiteral("DBGProdutos"));
        const bool ready = m_window.isActiveWindow() && m_window.isMaximized() &&
                           grid->model()->rowCount() > 0 &&
                           QApplication::focusWidget() ==
                               m_window.findChild<QLineEdit*>(QStringLiteral("EDescricao"));
        if (!ready || m_window.frameGeometry() != m_lastGeometry) {
            m_lastGeometry = m_window.frameGeometry();
            m_stillFor = 0;
        } else if (++m_stillFor == 1) {
            std::printf("window up, maximised and filled %lld ms after start-up\n",
                        static_cast<long long>(m_clock.elapsed()));
        }
        if (m_clock.elapsed() > 20000) {
            std::fprintf(stderr, "the window did not settle\n");
            QCoreApplication::exit(3);
        }
        if (m_stillFor < 5)
            return;
        m_poll.stop();
        const QPixmap screen = m_window.screen()->grabWindow(0);
        QFile layout(m_out + QStringLiteral(".json"));
        if (!screen.save(m_out) || !layout.open(QIODevice::WriteOnly)) {
            QCoreApplication::exit(4);
            return;
        }
        layout.write(QJsonDocument(gridLayout(m_window)).toJson());
        QCoreApplication::quit();
    }

    TFTarifex& m_window;
    QString m_out;
    QTimer m_poll;
    QElapsedTimer m_clock;
    QRect m_lastGeometry;
    int m_stillFor = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarifex-window-shot OUT.png\n");
        return 2;
    }
    QElapsedTimer sinceStart;
    sinceStart.start();
    const QString out = QString::fromLocal8Bit(argv[1]);
    return runTarifex(argc, argv, [&]() -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<TFTarifex>(Session::defaultSession(), configFilePath());
        new Photographer(*window, out, sinceStart);
        return window;
    });
}
