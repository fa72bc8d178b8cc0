#include "UTarifex.h"

#include "ConnectionProfile.h"
#include "ExceptionHandler.h"
#include "FormFonts.h"
#include "GridTitleHeader.h"
#include "PasswordDecoding.h"
#include "PasswordDialog.h"
#include "PopupMenuTrigger.h"
#include "Session.h"
#include "Settings.h"
#include "UFotoProduto.h"
#include "ui_UTarifex.h"

#include <QCloseEvent>
#include <QScreen>
#include <QStyle>

namespace tfx {

TFTarifex* FTarifex = nullptr;

namespace {
QFont timesNewRoman(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The columns before the tier columns have cells of their own font; the tier columns keep the
// grid's. Every title is bold white "Times New Roman", 17 pixels.
constexpr int ColumnsWithOwnFont = 6;
constexpr int ColumnCellPixels = 17;
constexpr int TitlePixels = 17;

bool isCarriageReturn(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    return key.key() == Qt::Key_M && mods == Qt::ControlModifier; // Ctrl+M types a CR too
}

// Ctrl+F with another modifier is no command, and no character for a box either.
bool isModifiedPhotoKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return key.key() == Qt::Key_F && (mods == (Qt::ControlModifier | Qt::ShiftModifier) ||
                                      mods == (Qt::ControlModifier | Qt::AltModifier));
}
} // namespace

TFTarifex::TFTarifex(Session& session, const QString& configFile, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFTarifex>()), m_session(session),
      m_configFile(configFile), m_catalogue(session)
{
    installFontSubstitutes();
    ui->setupUi(this);
    applyFormPixelSizes(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setBackgroundRole(QPalette::Button);

    ProductGrid& grid = *ui->DBGProdutos;
    for (int column = 0; column < ColumnsWithOwnFont; ++column)
        grid.setColumnFont(column, timesNewRoman(ColumnCellPixels));
    grid.setTitleFont(timesNewRoman(TitlePixels, true));

    m_dsProdutos = new ProductGridModel(m_catalogue.qProdutos(), m_regional.settings(), this);
    grid.setProductModel(m_dsProdutos);
    applyGridColumns(designedGridColumns());
    connect(&m_regional, &RegionalSettingsMonitor::changed, m_dsProdutos,
            &ProductGridModel::refreshTexts);

    connect(ui->TMIFoto, &QAction::triggered, this,
            [this] { runHandler([this] { TMIFotoClick(); }); });
    m_popupTrigger = new PopupMenuTrigger(*this, *ui->PopupMenu1);
    for (QWidget* control :
         {static_cast<QWidget*>(ui->EDescricao), static_cast<QWidget*>(ui->EAplicacao),
          static_cast<QWidget*>(ui->EReferencia), static_cast<QWidget*>(ui->DBGProdutos)})
        control->installEventFilter(this);
    // The first tab stop takes the focus at the first activation.
    ui->EDescricao->setFocus(Qt::OtherFocusReason);

    // The form's bounds are its client area; restored, the window sits centred on the screen.
    if (QScreen* screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    setWindowState(Qt::WindowMaximized);

    m_session.setPasswordPrompt([this](const QString& table, QString& password) {
        return PasswordDialog::ask(this, table, password);
    });

    setDesignValues(m_catalogue.database1());
    m_catalogue.database1().open();
    FTarifex = this;
    runHandler([this] { FormCreate(); });
}

TFTarifex::~TFTarifex()
{
    m_session.setPasswordPrompt(nullptr);
    if (FTarifex == this)
        FTarifex = nullptr;
}

QString TFTarifex::DescriptografarSenha(QString stored) const
{
    return descriptografarSenha(stored);
}

void TFTarifex::FormCreate()
{
    const Settings settings = readSettings(
        m_configFile, [this](const QString& stored) { return DescriptografarSenha(stored); });
    buildConnection(m_catalogue.database1(), settings);
    m_catalogue.openDataSets();
    QList<GridColumn> columns = m_dsProdutos->columns();
    activateTierColumns(columns, m_catalogue.tiers());
    applyGridColumns(columns);
}

void TFTarifex::FormClose()
{
    m_catalogue.closeDataSets();
}

void TFTarifex::EDescricaoEnter()
{
    m_catalogue.reset(SearchMode::Description);
}

void TFTarifex::EAplicacaoEnter()
{
    m_catalogue.reset(SearchMode::Code);
}

void TFTarifex::EReferenciaEnter()
{
    m_catalogue.reset(SearchMode::Reference);
}

void TFTarifex::EDescricaoKeyPress(QChar& key)
{
    if (key == QChar(13)) {
        key = QChar(0);
        m_catalogue.search(SearchMode::Description, ui->EDescricao->text());
    }
}

void TFTarifex::EAplicacaoKeyPress(QChar& key)
{
    if (key == QChar(13)) {
        key = QChar(0);
        m_catalogue.search(SearchMode::Code, ui->EAplicacao->text());
    }
}

void TFTarifex::EReferenciaKeyPress(QChar& key)
{
    if (key == QChar(13)) {
        key = QChar(0);
        m_catalogue.search(SearchMode::Reference, ui->EReferencia->text());
    }
}

void TFTarifex::TMIFotoClick()
{
    // The photo window exists only while it is shown.
    auto window = std::make_unique<TFFotoProduto>(m_catalogue.qProdutos(), this);
    window->exec();
}

void TFTarifex::applyGridColumns(const QList<GridColumn>& columns)
{
    m_dsProdutos->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c) {
        ui->DBGProdutos->setColumnHidden(c, !columns[c].visible);
        ui->DBGProdutos->setColumnWidth(c, columns[c].width);
    }
}

void TFTarifex::controlEntered(QWidget* control)
{
    if (control == m_activeControl)
        return;
    // Recorded first: an error box shown by the reset gives the focus back to this same
    // control, which is then no new entry.
    m_activeControl = control;
    if (control == ui->EDescricao)
        EDescricaoEnter();
    else if (control == ui->EAplicacao)
        EAplicacaoEnter();
    else if (control == ui->EReferencia)
        EReferenciaEnter();
}

bool TFTarifex::searchBoxKeyPress(QLineEdit* box, QKeyEvent* event)
{
    QChar key = isCarriageReturn(*event) ? QChar(13) : QChar(0xFFFF);
    if (box == ui->EDescricao)
        EDescricaoKeyPress(key);
    else if (box == ui->EAplicacao)
        EAplicacaoKeyPress(key);
    else
        EReferenciaKeyPress(key);
    return key == QChar(0);
}

bool TFTarifex::eventFilter(QObject* watched, QEvent* event)
{
    // The handlers run inside this frame: what they raise goes to the application's error box
    // from here instead of unwinding through Qt's event delivery, which is not built to be
    // unwound. A key whose handler failed goes no further; a focus change still lands.
    bool consumed = false;
    bool failed = true;
    runHandler([&] {
        consumed = runHandlers(watched, event);
        failed = false;
    });
    if (failed)
        return event->type() == QEvent::KeyPress;
    return consumed || QWidget::eventFilter(watched, event);
}

bool TFTarifex::runHandlers(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        controlEntered(static_cast<QWidget*>(watched));
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isModifiedPhotoKey(*key))
            return true;
        if (watched != ui->DBGProdutos)
            return searchBoxKeyPress(static_cast<QLineEdit*>(watched), key);
        return false;
    }
    default:
        return false;
    }
}

void TFTarifex::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

} // namespace tfx
