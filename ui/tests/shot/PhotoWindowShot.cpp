// tarifex-photo-shot OUTDIR: the program as it starts (same start-up, same window), which lists
// product 100004, opens its photo window with the photo command and photographs the screen into
// OUTDIR/photo-window.png, then clicks "Alterar foto", picks foto-100001.jpg in the open-picture
// dialog and photographs the dialog with its preview into OUTDIR/open-picture-dialog.png. Beside
// each picture a .json file says where the checked parts are on the screen. Used by the
// screenshot test under Xvfb with a window manager.

#include "OpenPictureDialog.h"
#include "PicturePreviewPane.h"
#include "PictureView.h"
#include "Session.h"
#include "Settings.h"
#include "SpeedButton.h"
#include "Startup.h"
#include "UFotoProduto.h"
#include "UTarifex.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

using namespace tfx;

namespace {

QJsonObject rectJson(const QRect& r)
{
    return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

QRect onScreen(const QWidget* widget, const QRect& local)
{
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// Steps through the shots as the windows come up: each step waits until its window is up,
// active and unmoved for half a second.
class Director : public QObject
{
public:
    Director(TFTarifex& window, QString outFolder)
        : QObject(&window), m_main(window), m_out(std::move(outFolder))
    {
        connect(&m_poll, &QTimer::timeout, this, &Director::look);
        m_poll.start(100);
        m_clock.start();
    }

private:
    enum class Step
    {
        MainWindow,
        PhotoWindow,
        Dialog,
        Done
    };

    void look()
    {
        if (m_clock.elapsed() > 30000) {
            std::fprintf(stderr, "the windows did not settle\n");
            QCoreApplication::exit(3);
            return;
        }
        QWidget* window = currentWindow();
        if (!window || !window->isActiveWindow() || !ready() ||
            window->frameGeometry() != m_lastGeometry) {
            m_lastGeometry = window ? window->frameGeometry() : QRect();
            m_stillFor = 0;
            return;
        }
        if (++m_stillFor < 5)
            return;
        m_stillFor = 0;
        switch (m_step) {
        case Step::MainWindow:
            openPhotoWindow();
            break;
        case Step::PhotoWindow:
            shoot(QStringLiteral("photo-window"), photoWindowLayout());
            clickLater(FFotoProduto->findChild<SpeedButton*>(QStringLiteral("SBAlterarFoto")));
            m_step = Step::Dialog;
            break;
        case Step::Dialog:
            shoot(QStringLiteral("open-picture-dialog"), dialogLayout());
            m_step = Step::Done;
            dialog()->reject();
            FFotoProduto->close();
            QCoreApplication::quit();
            break;
        case Step::Done:
            break;
        }
    }

    QWidget* currentWindow() const
    {
        switch (m_step) {
        case Step::MainWindow:
            return &m_main;
        case Step::PhotoWindow:
            return FFotoProduto;
        case Step::Dialog:
            return dialog();
        case Step::Done:
            break;
        }
        return nullptr;
    }

    OpenPictureDialog* dialog() const
    {
        return qobject_cast<OpenPictureDialog*>(QApplication::activeModalWidget());
    }

    bool ready()
    {
        switch (m_step) {
        case Step::MainWindow:
            return m_main.isMaximized() && m_main.DSProdutos().rowCount() > 0;
        case Step::PhotoWindow:
            return true;
        case Step::Dialog:
            return previewShown();
        case Step::Done:
            break;
        }
        return false;
    }

    // Lists product 100004 by its code, the clerk's way, and gives the photo command.
    void openPhotoWindow()
    {
        auto* code = m_main.findChild<QLineEdit*>(QStringLiteral("EAplicacao"));
        code->setFocus(Qt::MouseFocusReason);
        code->setText(QStringLiteral("100004"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(code, &enter);
        const Field& foto = m_main.catalogue().qProdutos().fieldByName(QStringLiteral("Foto"));
        // The dialog starts in the current folder: the one with the shop's pictures.
        QDir::setCurrent(QFileInfo(foto.asString()).absolutePath());
        m_step = Step::PhotoWindow;
        auto* command = m_main.findChild<QAction*>(QStringLiteral("TMIFoto"));
        QTimer::singleShot(0, command, &QAction::trigger);
    }

    // Picks foto-100001.jpg in the file list once it is there; true once its preview shows.
    bool previewShown()
    {
        OpenPictureDialog* d = dialog();
        auto* files = d ? d->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        auto* shown = files ? qobject_cast<QAbstractProxyModel*>(files->model()) : nullptr;
        auto* model = shown ? qobject_cast<QFileSystemModel*>(shown->sourceModel()) : nullptr;
        if (!model)
            return false;
        if (d->previewPane()->picture().kind() != PictureKind::None)
            return true;
        const QModelIndex index =
            shown->mapFromSource(model->index(d->directory().filePath("foto-100001.jpg")));
        if (index.isValid() && files->visualRect(index).isValid()) {
            files->scrollTo(index);
            files->setCurrentIndex(index);
        }
        return false;
    }

    QJsonObject photoWindowLayout() const
    {
        const auto* area = FFotoProduto->findChild<PictureView*>(QStringLiteral("IFotoProduto"));
        const auto* button = FFotoProduto->findChild<SpeedButton*>(QStringLiteral("SBAlterarFoto"));
        return {
            {"frame", rectJson(FFotoProduto->frameGeometry())},
            {"screen", rectJson(FFotoProduto->screen()->geometry())},
            {"pictureArea", rectJson(onScreen(area, area->contentsRect()))},
            {"picture", rectJson(onScreen(area, area->drawnRect()))},
            {"button", rectJson(onScreen(button, button->rect()))},
            {"buttonFace", area->palette().color(QPalette::Button).name()},
            {"mainWindowId", QString::number(m_main.winId(), 16)},
            {"windowManagerHints", windowManagerHints(*FFotoProduto)},
        };
    }

    // What the window manager is told of a window: its functions and decorations, the window
    // it belongs to, its state.
    static QString windowManagerHints(const QWidget& window)
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window.winId()),
                     QStringLiteral("_MOTIF_WM_HINTS"), QStringLiteral("WM_TRANSIENT_FOR"),
                     QStringLiteral("_NET_WM_STATE")});
        xprop.waitForFinished(10000);
        return QString::fromLocal8Bit(xprop.readAllStandardOutput());
    }

    QJsonObject dialogLayout() const
    {
        const PicturePreviewPane* pane = dialog()->previewPane();
        const auto* view = pane->findChild<PictureView*>(QStringLiteral("previewPicture"));
        return {
            {"dialog", rectJson(dialog()->frameGeometry())},
            {"caption", pane->findChild<QLabel*>(QStringLiteral("pictureLabel"))->text()},
            {"preview", rectJson(onScreen(view, view->drawnRect()))},
            {"previewArea", rectJson(onScreen(view, view->contentsRect()))},
        };
    }

    void shoot(const QString& name, const QJsonObject& layout)
    {
        const QString path = m_out + QLatin1Char('/') + name + QStringLiteral(".png");
        QFile json(path + QStringLiteral(".json"));
        if (!m_main.screen()->grabWindow(0).save(path) || !json.open(QIODevice::WriteOnly)) {
            QCoreApplication::exit(4);
            return;
        }
        json.write(QJsonDocument(layout).toJson());
        std::printf("%s photographed %lld ms after start-up\n", qPrintable(name),
                    static_cast<long long>(m_clock.elapsed()));
    }

    // A click whose handler opens a modal window runs from the event loop, not from this step.
    static void clickLater(QAbstractButton* button)
    {
        QTimer::singleShot(0, button, &QAbstractButton::click);
    }

    TFTarifex& m_main;
    QString m_out;
    QTimer m_poll;
    QElapsedTimer m_clock;
    Step m_step = Step::MainWindow;
    QRect m_lastGeometry;
    int m_stillFor = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarifex-photo-shot OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    return runTarifex(argc, argv, [&]() -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<TFTarifex>(Session::defaultSession(), configFilePath());
        new Director(*window, out);
        return window;
    });
}
