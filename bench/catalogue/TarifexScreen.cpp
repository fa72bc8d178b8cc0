#include "TarifexScreen.h"

#include "FirstScreen.h"
#include "MemoryReuse.h"
#include "SampleSettings.h"
#include "Session.h"

namespace tfx::bench {

TarifexScreen::TarifexScreen(const QString& folder)
    : m_settings(samples::brazilian()), m_catalogue(Session::defaultSession()),
      m_model(m_catalogue.qProdutos(), m_settings)
{
    keepFreedMemoryForReuse(); // as the program does at start-up
    Database& database = m_catalogue.database1();
    database.params() = {QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                         QStringLiteral("ENABLE BCD=FALSE")};
    database.setTransIsolation(TransIsolation::DirtyRead);
    m_catalogue.tTabelaPreco().open();
    QList<GridColumn> columns = designedGridColumns();
    activateTierColumns(columns, m_catalogue.tiers());
    m_model.setColumns(columns);
}

qint64 TarifexScreen::enter(SearchMode mode, bool reset, const QString& text)
{
    if (reset)
        m_catalogue.reset(mode);
    else
        m_catalogue.search(mode, text);
    return firstScreenTexts(m_model);
}

} // namespace tfx::bench
