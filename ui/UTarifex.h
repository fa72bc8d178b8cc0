#pragma once

#include "Catalogue.h"
#include "ProductGridModel.h"
#include "RegionalSettingsMonitor.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QKeyEvent;
class QLineEdit;

namespace Ui {
class TFTarifex;
}

namespace tfx {

class PopupMenuTrigger;

// The price lookup window: three search boxes above the read-only product grid.
class TFTarifex : public QWidget
{
    Q_OBJECT

public:
    // Builds the window from its form and opens Database1, a connection of `session`, with its
    // design values; a refused connection here is a start-up failure and propagates. Then runs
    // the creation sequence, which reads the settings from `configFile`.
    TFTarifex(Session& session, const QString& configFile, QWidget* parent = nullptr);
    ~TFTarifex() override;

    Catalogue& catalogue() { return m_catalogue; }
    ProductGridModel& DSProdutos() { return *m_dsProdutos; }

    // Decodes the stored database password (see descriptografarSenha).
    QString DescriptografarSenha(QString stored) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormClose();

    // Entry into a search box: the reset of its search mode.
    void EDescricaoEnter();
    void EAplicacaoEnter();
    void EReferenciaEnter();
    // A character typed in a search box: a carriage return runs the search and becomes 0, so
    // the box neither inserts it nor beeps; every other character is the box's.
    void EDescricaoKeyPress(QChar& key);
    void EAplicacaoKeyPress(QChar& key);
    void EReferenciaKeyPress(QChar& key);
    // The photo command: the photo window over the current row, shown modally.
    void TMIFotoClick();

    void applyGridColumns(const QList<GridColumn>& columns);
    void controlEntered(QWidget* control);
    bool searchBoxKeyPress(QLineEdit* box, QKeyEvent* event);
    bool runHandlers(QObject* watched, QEvent* event);

    std::unique_ptr<Ui::TFTarifex> ui;
    Session& m_session;
    const QString m_configFile;
    Catalogue m_catalogue;
    RegionalSettingsMonitor m_regional;
    ProductGridModel* m_dsProdutos = nullptr;
    PopupMenuTrigger* m_popupTrigger = nullptr;
    // The control of this window that last had the focus: coming back to it (after a dialog,
    // a menu or another program) is not an entry.
    QPointer<QWidget> m_activeControl;
};

// The window's single instance while it exists.
extern TFTarifex* FTarifex;

} // namespace tfx
