#include "UFotoProduto.h"

#include "DataSet.h"
#include "ExceptionHandler.h"
#include "FormFonts.h"
#include "OpenPictureDialog.h"
#include "PhotoChangeGlyph.h"
#include "Picture.h"
#include "WindowPlacement.h"
#include "ui_UFotoProduto.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>

namespace tfx {

TFFotoProduto* FFotoProduto = nullptr;

TFFotoProduto::TFFotoProduto(DataSet& products, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFFotoProduto>()), m_products(products)
{
    installFontSubstitutes();
    ui->setupUi(this);
    applyFormPixelSizes(this);
    // Sizeable, with a maximise button and no minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setBackgroundRole(QPalette::Button);
    ui->SBAlterarFoto->setGlyph(photoChangeGlyph(), 2);
    connect(ui->SBAlterarFoto, &QAbstractButton::clicked, this,
            [this] { runHandler([this] { SBAlterarFotoClick(); }); });

    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize outerSize = scaleTo(qRound(primary->logicalDotsPerInchY()));
    const QWidget* active = QApplication::activeWindow();
    const QScreen* activeScreen = active ? active->screen() : nullptr;
    move(centredOnActiveMonitor(outerSize, primary->geometry(),
                                activeScreen ? activeScreen->geometry() : QRect()));

    FFotoProduto = this;
    runHandler([this] { FormCreate(); });
}

TFFotoProduto::~TFFotoProduto()
{
    if (FFotoProduto == this)
        FFotoProduto = nullptr;
}

QSize TFFotoProduto::scaleTo(int dpi)
{
    if (dpi <= 0 || dpi == DesignedDpi)
        return DesignedSize;
    const auto scaled = [dpi](int pixels) {
        return (pixels * dpi + DesignedDpi / 2) / DesignedDpi;
    };
    const int barHeight = scaled(ui->Painel1->maximumHeight());
    ui->Painel1->setFixedHeight(barHeight);
    ui->SBAlterarFoto->resize(ui->SBAlterarFoto->width(), barHeight);
    QFont scaledFont = font();
    scaledFont.setPixelSize(scaled(scaledFont.pixelSize()));
    setFont(scaledFont);
    resize(scaled(DesignedClientSize.width()), scaled(DesignedClientSize.height()));
    return QSize(scaled(DesignedSize.width()), scaled(DesignedSize.height()));
}

void TFFotoProduto::FormCreate()
{
    const Field& foto = m_products.fieldByName(QStringLiteral("Foto"));
    if (!m_products.active() || m_products.recNo() < 0 || foto.isNull())
        return;
    // The path exactly as stored: blanks and all.
    ui->IFotoProduto->setPicture(Picture::loadFromFile(foto.asString()));
}

void TFFotoProduto::FormResize()
{
    ui->SBAlterarFoto->resize(ui->Painel1->width(), ui->SBAlterarFoto->height());
}

OpenPictureDialog& TFFotoProduto::openPictureDialog()
{
    // Built when first needed: a file dialog takes tens of milliseconds to build, and most
    // photo windows close without changing the photo.
    if (!OPDFoto) {
        OPDFoto = new OpenPictureDialog(this);
        OPDFoto->setObjectName(QStringLiteral("OPDFoto"));
    }
    return *OPDFoto;
}

void TFFotoProduto::SBAlterarFotoClick()
{
    OpenPictureDialog& dialog = openPictureDialog();
    if (!dialog.execute())
        return;
    const QString fileName = dialog.fileName();
    // A refused write leaves the row as it was read, not in editing, where the grid could no
    // longer move; the error still reaches the error box.
    const auto leaveEditing = qScopeGuard([this] { m_products.cancel(); });
    // With no current product, editing fails and nothing is written (never a new row).
    if (m_products.state() == DataSet::State::Browse)
        m_products.edit();
    m_products.fieldByName(QStringLiteral("Foto")).setAsString(fileName);
    m_products.post();
    if (!fileName.isEmpty())
        ui->IFotoProduto->setPicture(Picture::loadFromFile(fileName));
}

void TFFotoProduto::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TFFotoProduto::keyPressEvent(QKeyEvent* event)
{
    // The window has no keyboard handling of its own: Esc does not close it.
    QWidget::keyPressEvent(event);
}

} // namespace tfx
