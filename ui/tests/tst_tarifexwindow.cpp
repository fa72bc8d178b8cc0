// The price lookup window over the sample catalogue: columns and tiers, focus and entry
// resets, search keys, the photo command, grid keys and mouse, the context menu, errors,
// the password prompt and what a screen reader reads.

#include "Application.h"
#include "Exception.h"
#include "ExceptionHandler.h"
#include "GridIndicatorHeader.h"
#include "GridTitleHeader.h"
#include "Picture.h"
#include "PictureView.h"
#include "ProductGrid.h"
#include "Session.h"
#include "UFotoProduto.h"
#include "UTarifex.h"
#include "UiTestSupport.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace tfx;
using namespace tfx::uitest;

// Qt Test fixture for the price lookup window. initTestCase builds one sample catalogue that all
// tests share. Each test opens its own window through openWindow, and cleanup closes and destroys
// it after every test function and every data row. Errors that would go to the error box are
// collected in m_errors, so a test can count them and compare their text.
class TestTarifexWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. A failed QVERIFY here stops the whole run, because every test
    // depends on the sample catalogue and the recorded errors.
    void initTestCase();
    // Runs after each test function and after each of its data rows, so every row starts with no
    // window and no recorded errors.
    void cleanup();

    // Three tier setups: none, two tiers with values, and all six with one untitled. This shows
    // which tier columns appear, what their titles are and how narrow the description column gets.
    void tierColumns_data();
    void tierColumns();
    void firstActivationEntersDescription();
    void tabCyclesAndEachBoxArrivalResets();
    void tabToCodeBoxResetsKeepingBothTexts();
    void enterSearchesWithoutMovingFocus_data();
    void enterSearchesWithoutMovingFocus();
    void typingOnlyEditsTheBox();
    void returningToTheWindowRunsNoReset_data();
    void returningToTheWindowRunsNoReset();
    void clickEntryDoesNotSelectTextKeyboardEntryDoes();
    void photoCommandKeys_data();
    void photoCommandKeys();
    void photoCommandWithEmptyGrid();
    void rightClickOnCodeBoxWhileGridHasFocus_data();
    void rightClickOnCodeBoxWhileGridHasFocus();
    void rightClickElsewhere_data();
    void rightClickElsewhere();
    void menuKeyShowsMenuAtClientTopLeft_data();
    void menuKeyShowsMenuAtClientTopLeft();
    void gridKeys_data();
    void gridKeys();
    void gridMouseChoosesRow_data();
    void gridMouseChoosesRow();
    void columnResize_data();
    void columnResize();
    void columnMove();
    void handlerErrorsReachErrorBox();
    void unreachableCatalogue();
    void passwordPrompt_data();
    void passwordPrompt();
    void accessibleNamesAndCells();
    void gridPainting();
    void fontsAndWindowFrame();

private:
    // Points the configuration at `folder`, then builds, shows and activates the window. box(),
    // grid() and popupMenu() only work after this has run.
    void openWindow(const QString& folder);
    // Finds a search box by object name; returns null when no line edit has that name.
    QLineEdit* box(const char* name) const;
    ProductGrid* grid() const;
    QMenu* popupMenu() const;
    // The fourth line of the products query's SQL, which holds its search clause.
    // QStringList::value returns an empty string if the SQL has fewer lines.
    QString filterLine() const { return m_window->catalogue().qProdutos().sql().value(3); }
    // The fifth line of the products query's SQL, which holds its ORDER BY clause.
    QString orderLine() const { return m_window->catalogue().qProdutos().sql().value(4); }
    QStringList column(int column, bool all = true) const;
    void typeInto(QLineEdit* edit, const QString& text);
    QString currentFoto() const;
    // Static because it only inspects the photo window passed in, never the fixture.
    static QSize shownPictureSize(QWidget* photoWindow);
    void checkGridInStep() const;
    // Maps a point inside a child widget to window coordinates. Tests that send mouse events to
    // the window's QWindow handle need this, so that Qt delivers the event to whichever child lies
    // under the point.
    QPoint windowPoint(QWidget* widget, QPoint local) const
    {
        return widget->mapTo(m_window.get(), local);
    }

    // Holds the sample catalogue and the per-test folders; everything in it is removed when the
    // fixture is destroyed.
    QTemporaryDir m_temp;
    QString m_sample;
    // The window under test. It is null between tests and owned here so that cleanup can destroy
    // it deterministically.
    std::unique_ptr<TFTarifex> m_window;
    // Messages the exception handler recorded in place of showing the error box, in the order they
    // were raised.
    QStringList m_errors;
};

void TestTarifexWindow::initTestCase()
{
    QVERIFY(m_temp.isValid());
    m_sample = m_temp.filePath(QStringLiteral("sample"));
    QVERIFY(generateSampleCatalogue(m_sample));
    // A second password that stays registered on the default session. passwordPrompt removes all
    // passwords and then adds this one back.
    Session::defaultSession().addPassword(QStringLiteral("2718203"));
    // The error box would wait for a click: record what it would say instead.
    setExceptionHandler([this](std::exception_ptr error) {
        // The handler receives an exception_ptr, so the exception is rethrown to tell the
        // library's Exception apart from other std::exception types. Exception supplies message();
        // the others supply what() in the local 8-bit encoding.
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            m_errors << e.message();
        } catch (const std::exception& e) {
            m_errors << QString::fromLocal8Bit(e.what());
        }
    });
}

void TestTarifexWindow::cleanup()
{
    // Closing before reset lets the window run its close handling while it still exists. reset
    // then leaves m_window null, so a stray call before the next openWindow fails visibly instead
    // of touching an old window.
    if (m_window)
        m_window->close();
    m_window.reset();
    m_errors.clear();
}

void TestTarifexWindow::openWindow(const QString& folder)
{
    // The configuration has to name the folder before the window is built, because the window
    // takes the configuration file in its constructor.
    writeConfiguration(folder);
    m_window = std::make_unique<TFTarifex>(Session::defaultSession(), testConfigFile());
    m_window->show();
    // A dialog shown during the first entry takes the activation, and offscreen there is no
    // window manager to hand it back.
    if (!QTest::qWaitForWindowActive(m_window.get(), 1000))
        m_window->activateWindow();
    // The second wait uses QTest's default timeout. If activation still does not arrive after the
    // explicit activateWindow, the test fails here.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QLineEdit* TestTarifexWindow::box(const char* name) const
{
    // Object names are plain ASCII, so QLatin1String is enough to match them.
    return m_window->findChild<QLineEdit*>(QLatin1String(name));
}

ProductGrid* TestTarifexWindow::grid() const
{
    return m_window->findChild<ProductGrid*>(QStringLiteral("DBGProdutos"));
}

QMenu* TestTarifexWindow::popupMenu() const
{
    return m_window->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
}

// The cell texts of a grid column, every row fetched first when `all`.
QStringList TestTarifexWindow::column(int columnIndex, bool all) const
{
    // The model only reports rows the query has fetched. fetchAll comes first so rowCount covers
    // the whole result; with `all` false, only rows already fetched are read.
    QAbstractItemModel* model = grid()->model();
    if (all)
        m_window->catalogue().qProdutos().fetchAll();
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, columnIndex).data().toString();
    return texts;
}

void TestTarifexWindow::typeInto(QLineEdit* edit, const QString& text)
{
    // Focus comes first so the key clicks reach a focused box. clear is needed because keyClicks
    // appends to any text already there.
    edit->setFocus(Qt::MouseFocusReason);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// ---------------------------------------------------------------------------------------------

void TestTarifexWindow::tierColumns_data()
{
    QTest::addColumn<QList<TierSetting>>("tiers");
    QTest::addColumn<QList<int>>("shownTiers");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("descriptionWidth");

    // Without tiers the description column keeps its full width of 635.
    QTest::newRow("no tier") << QList<TierSetting>{} << QList<int>{} << QStringList{} << 635;
    // Only tiers given a value are shown, here tiers 2 and 5. Each shown tier takes 65 px from the
    // description column: 635 − 2 × 65 = 505.
    QTest::newRow("tiers 2 and 5")
        << QList<TierSetting>{{QStringLiteral("Um"), std::nullopt},
                              {QStringLiteral("Cartão"), 10.0},
                              {QStringLiteral("Três"), std::nullopt},
                              {QStringLiteral("Quatro"), std::nullopt},
                              {QStringLiteral("Prazo"), -5.0},
                              {QStringLiteral("Seis"), std::nullopt}}
        << QList<int>{2, 5} << QStringList{QStringLiteral("Cartão"), QStringLiteral("Prazo")}
        << 505;
    // All six tiers have a value, so all six are shown, the untitled one with an empty header. The
    // description shrinks to 635 − 6 × 65 = 245.
    QTest::newRow("all six, one untitled")
        << QList<TierSetting>{{QStringLiteral("A"), 0.0}, {QStringLiteral("B"), 1.0},
                              {QStringLiteral("C"), 2.0}, {QString(), 3.0},
                              {QStringLiteral("E"), 4.0}, {QStringLiteral("F"), 5.0}}
        << QList<int>{1, 2, 3, 4, 5, 6}
        << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                       QString(),           QStringLiteral("E"), QStringLiteral("F")}
        << 245;
}

void TestTarifexWindow::tierColumns()
{
    QFETCH(QList<TierSetting>, tiers);
    QFETCH(QList<int>, shownTiers);
    QFETCH(QStringList, titles);
    QFETCH(int, descriptionWidth);

    // Each data row gets its own folder named after its tag, so one row's price table never shows
    // up in another row's window.
    const QString folder = m_temp.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(copyCatalogueTables(m_sample, folder));
    writePriceTable(folder, tiers);
    openWindow(folder);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));

    ProductGrid* g = grid();
    QAbstractItemModel* model = g->model();
    // Six fixed columns plus six tier columns at model columns 6 to 11, whether or not the tiers
    // are shown.
    QCOMPARE(model->columnCount(), 12);
    const QStringList designed = {QStringLiteral("Cód."),     QStringLiteral("Descrição"),
                                  QStringLiteral("Un."),      QStringLiteral("Estoque"),
                                  QStringLiteral("$ padrão"), QStringLiteral("$ especial")};
    const QList<int> designedWidths = {60, descriptionWidth, 30, 65, 81, 89};
    for (int c = 0; c < 6; ++c) {
        QVERIFY(!g->isColumnHidden(c));
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), designed[c]);
        QCOMPARE(g->columnWidth(c), designedWidths[c]);
    }
    for (int n = 1; n <= 6; ++n) {
        // Tier n sits in column 5 + n, so tier 1 is column 6 and tier 6 is column 11.
        const int c = 5 + n;
        // The tier's position in the shown list picks its title, and −1 means hidden. For "tiers 2
        // and 5", n = 5 gives column 10, position 1 and the title "Prazo".
        const int shown = int(shownTiers.indexOf(n));
        QCOMPARE(g->isColumnHidden(c), shown < 0);
        if (shown >= 0) {
            QCOMPARE(g->columnWidth(c), 65);
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[shown]);
        } else {
            // A hidden tier column keeps its generic header "Preco n" instead of the configured
            // title.
            QCOMPARE(model->headerData(c, Qt::Horizontal).toString(),
                     QStringLiteral("Preco %1").arg(n));
        }
    }
}

// Builds the window by hand instead of through openWindow. That way the spy is connected before
// show, and exactly one reopen from the first activation can be counted.
void TestTarifexWindow::firstActivationEntersDescription()
{
    writeConfiguration(m_sample);
    m_window = std::make_unique<TFTarifex>(Session::defaultSession(), testConfigFile());
    QSignalSpy reopened(&m_window->catalogue().qProdutos(), &DataSet::opened);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), box("EDescricao"));
    // The creation sequence opened the list once; the first entry reopened it.
    QCOMPARE(reopened.count(), 1);
    // "AND 1 = 1" is the search line when no search is active; the first entry leaves the list
    // sorted by description.
    QCOMPARE(filterLine(), QStringLiteral("AND 1 = 1"));
    QCOMPARE(orderLine(), QStringLiteral("ORDER BY Descricao"));
    QCOMPARE(grid()->currentRow(), 0);
    QVERIFY(m_errors.isEmpty());
}

// Tab order runs description, code, reference, grid and back to description, and Backtab reverses
// it. Arriving in a search box resets the list: no search, that box's sort order, first row.
// Arriving in the grid leaves the list alone.
void TestTarifexWindow::tabCyclesAndEachBoxArrivalResets()
{
    openWindow(m_sample);
    QSignalSpy reopened(&m_window->catalogue().qProdutos(), &DataSet::opened);
    struct Step
    {
        Qt::Key key;
        const char* arrival;
        const char* order; // nullptr: no reset
    };
    const Step steps[] = {
        {Qt::Key_Tab, "EAplicacao", "ORDER BY Produto"},
        {Qt::Key_Tab, "EReferencia", "ORDER BY Referencia"},
        {Qt::Key_Tab, "DBGProdutos", nullptr},
        {Qt::Key_Tab, "EDescricao", "ORDER BY Descricao"},
        {Qt::Key_Backtab, "DBGProdutos", nullptr},
        {Qt::Key_Backtab, "EReferencia", "ORDER BY Referencia"},
        {Qt::Key_Backtab, "EAplicacao", "ORDER BY Produto"},
        {Qt::Key_Backtab, "EDescricao", "ORDER BY Descricao"},
    };
    int resets = 0;
    for (const Step& step : steps) {
        // Move the grid off its first row so that a reset shows.
        m_window->catalogue().qProdutos().setRecNo(3);
        QTest::keyClick(QApplication::focusWidget(), step.key,
                        step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(step.arrival));
        if (step.order) {
            ++resets;
            QCOMPARE(orderLine(), QLatin1String(step.order));
            QCOMPARE(filterLine(), QStringLiteral("AND 1 = 1"));
            QCOMPARE(grid()->currentRow(), 0);
        } else {
            QCOMPARE(grid()->currentRow(), 3);
        }
        // Reopens match the number of box arrivals so far. After the fourth step, for example,
        // three boxes have been entered and the count is 3.
        QCOMPARE(reopened.count(), resets);
    }
}

void TestTarifexWindow::tabToCodeBoxResetsKeepingBothTexts()
{
    openWindow(m_sample);
    // Counts every row of the unsearched list, fetching them all, so later counts are compared
    // against the full list.
    const int all = int(column(0).size());
    typeInto(box("EAplicacao"), QStringLiteral("100"));
    typeInto(box("EDescricao"), QStringLiteral("BERMUDA"));
    // Return in the description box searches by its text only. The code text "100" typed earlier
    // does not narrow the result.
    QTest::keyClick(box("EDescricao"), Qt::Key_Return);
    const QStringList filtered = column(1);
    QVERIFY(!filtered.isEmpty() && filtered.size() < all);

    // Tabbing into the code box resets to the full list sorted by code, yet leaves the text typed
    // in both boxes in place.
    QTest::keyClick(box("EDescricao"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box("EAplicacao"));
    QCOMPARE(filterLine(), QStringLiteral("AND 1 = 1"));
    QCOMPARE(orderLine(), QStringLiteral("ORDER BY Produto"));
    const QStringList codes = column(0);
    QCOMPARE(codes.size(), all);
    // The codes are checked as sorted under QString ordering, which is how ORDER BY Produto is
    // expected to return them here.
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(codes, sorted);
    QCOMPARE(box("EDescricao")->text(), QStringLiteral("BERMUDA"));
    QCOMPARE(box("EAplicacao")->text(), QStringLiteral("100"));
}

void TestTarifexWindow::enterSearchesWithoutMovingFocus_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("order");

    // Reference and description searches match anywhere in the field through LIKE '%…%'.
    QTest::newRow("reference 12") << "EReferencia"
                                  << "12" << int(Qt::Key_Return) << "AND Referencia LIKE '%12%'"
                                  << "ORDER BY Referencia";
    QTest::newRow("description, keypad Enter")
        << "EDescricao"
        << "BLUSA" << int(Qt::Key_Enter) << "AND Descricao LIKE '%BLUSA%'"
        << "ORDER BY Descricao";
    // A code search uses equality, and a quote in the text is doubled inside the SQL literal:
    // D'ALVA becomes 'D''ALVA'.
    QTest::newRow("code with a quote")
        << "EAplicacao"
        << "D'ALVA" << int(Qt::Key_Return) << "AND Produto = 'D''ALVA'"
        << "ORDER BY Produto";
}

// Return and keypad Enter run the box's search, and focus and text stay in the box.
void TestTarifexWindow::enterSearchesWithoutMovingFocus()
{
    QFETCH(QString, boxName);
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, filter);
    QFETCH(QString, order);

    openWindow(m_sample);
    QLineEdit* edit = box(qPrintable(boxName));
    typeInto(edit, text);
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->text(), text);
    QCOMPARE(filterLine(), filter);
    QCOMPARE(orderLine(), order);
    QVERIFY(m_errors.isEmpty());
    // For the reference case, every fetched row is also checked for "12". This shows the filter
    // was really applied, not just written into the SQL.
    if (boxName == QLatin1String("EReferencia")) {
        DataSet& products = m_window->catalogue().qProdutos();
        products.fetchAll();
        QVERIFY(products.fetchedCount() > 0);
        const int referencia = products.fieldByName(QStringLiteral("Referencia")).index();
        for (int r = 0; r < products.fetchedCount(); ++r)
            QVERIFY(products.rowValue(r, referencia).toString().contains(QLatin1String("12")));
    }
}

// Typing alone, even text containing %, neither reopens the list nor changes the search line.
void TestTarifexWindow::typingOnlyEditsTheBox()
{
    openWindow(m_sample);
    QSignalSpy reopened(&m_window->catalogue().qProdutos(), &DataSet::opened);
    QLineEdit* edit = box("EDescricao");
    QTest::keyClicks(edit, QStringLiteral("CAMISA 50%"));
    QCOMPARE(edit->text(), QStringLiteral("CAMISA 50%"));
    QCOMPARE(reopened.count(), 0);
    QCOMPARE(filterLine(), QStringLiteral("AND 1 = 1"));
}

// Three ways of leaving the window and coming back: the modal photo window, the context menu, and
// another top-level window.
void TestTarifexWindow::returningToTheWindowRunsNoReset_data()
{
    QTest::addColumn<QString>("away");
    QTest::newRow("photo window") << "photo";
    QTest::newRow("context menu") << "menu";
    QTest::newRow("another window") << "window";
}

// Coming back to the window must keep the search and its rows. Only arriving in a box by Tab or
// mouse resets, not a return of window activation.
void TestTarifexWindow::returningToTheWindowRunsNoReset()
{
    QFETCH(QString, away);
    openWindow(m_sample);
    QLineEdit* edit = box("EReferencia");
    typeInto(edit, QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Return);
    const QStringList filtered = column(0);
    // Connected after the search, so only reopens caused by leaving and returning would be
    // counted.
    QSignalSpy reopened(&m_window->catalogue().qProdutos(), &DataSet::opened);

    if (away == QLatin1String("photo")) {
        QVERIFY(withModalWindow([&] { QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier); },
                                [](QWidget*) {}));
    } else if (away == QLatin1String("menu")) {
        // A keyboard context menu request, sent straight to the box, opens the menu without any
        // mouse press.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                  edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &request);
        QTRY_VERIFY(popupMenu()->isVisible());
        QTest::keyClick(popupMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!popupMenu()->isVisible());
    } else {
        // The other window lives on the stack and is destroyed when this branch ends; closing it
        // first gives up its activation.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Other program"));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
    }
    // Offscreen there is no window manager to hand the activation back.
    if (!m_window->isActiveWindow())
        m_window->activateWindow();
    QTRY_VERIFY(m_window->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(reopened.count(), 0);
    QCOMPARE(filterLine(), QStringLiteral("AND Referencia LIKE '%12%'"));
    QCOMPARE(column(0), filtered);
}

// Arriving by Tab selects the whole text of the box, while arriving by mouse click leaves nothing
// selected. Both arrivals still reset the list to the new box's sort order.
void TestTarifexWindow::clickEntryDoesNotSelectTextKeyboardEntryDoes()
{
    openWindow(m_sample);
    QLineEdit* code = box("EAplicacao");
    QLineEdit* reference = box("EReferencia");
    code->setText(QStringLiteral("100001"));
    reference->setText(QStringLiteral("REF"));
    QTest::keyClick(box("EDescricao"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), code);
    QCOMPARE(code->selectedText(), QStringLiteral("100001"));
    // (5, 10) lies inside the reference box, so the click focuses it.
    QTest::mouseClick(reference, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    QCOMPARE(QApplication::focusWidget(), reference);
    QVERIFY(!reference->hasSelectedText());
    QCOMPARE(orderLine(), QStringLiteral("ORDER BY Referencia"));
}

// The Foto field of the current row, or an empty string if the query has no such field.
QString TestTarifexWindow::currentFoto() const
{
    const Field* foto = m_window->catalogue().qProdutos().findField(QStringLiteral("Foto"));
    return foto ? foto->asString() : QString();
}

// The size of the picture a photo window shows; invalid when it shows none.
QSize TestTarifexWindow::shownPictureSize(QWidget* photoWindow)
{
    // The photo view is found by object name. No view, or a picture of kind None, gives an invalid
    // size, which photoCommandWithEmptyGrid uses to see that nothing is shown.
    const auto* view = photoWindow->findChild<PictureView*>(QStringLiteral("IFotoProduto"));
    if (!view || view->picture().kind() == PictureKind::None)
        return QSize();
    return view->picture().size();
}

// The grid's current row, its selection and its arrow are the data set's current row.
void TestTarifexWindow::checkGridInStep() const
{
    // recNo is −1 when the list is empty. In that case the grid must select nothing and its
    // current index must also be row −1.
    const int row = m_window->catalogue().qProdutos().recNo();
    QCOMPARE(grid()->currentIndex().row(), row);
    QCOMPARE(grid()->indicatorHeader()->currentRow(), row);
    const QModelIndexList selected = grid()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), row >= 0 ? 1 : 0);
    if (row >= 0)
        QCOMPARE(selected.first().row(), row);
}

// Only plain Ctrl+F opens the photo window. Adding Shift or Alt must do nothing, in each of the
// three boxes and in the grid.
void TestTarifexWindow::photoCommandKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");

    for (const char* control : {"EDescricao", "EAplicacao", "EReferencia", "DBGProdutos"}) {
        QTest::addRow("Ctrl+F in %s", control) << control << int(Qt::ControlModifier) << true;
        QTest::addRow("Ctrl+Shift+F in %s", control)
            << control << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::addRow("Ctrl+Alt+F in %s", control)
            << control << int(Qt::ControlModifier | Qt::AltModifier) << false;
    }
}

void TestTarifexWindow::photoCommandKeys()
{
    QFETCH(QString, control);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);

    openWindow(m_sample);
    auto* target = m_window->findChild<QWidget*>(control);
    // Mouse focus is used so the box does not select its text. The "abc" typed next must still be
    // there unchanged after the key.
    target->setFocus(Qt::MouseFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->setText(QStringLiteral("abc"));
    // A row that names a picture file that is there.
    DataSet& products = m_window->catalogue().qProdutos();
    // Keeps the current row if its photo file exists. Otherwise it tries rows 2, 3 and so on until
    // one does; the QVERIFY below fails if no fetched row has one.
    for (int row = 2; row < products.fetchedCount() && !QFileInfo(currentFoto()).isFile(); ++row)
        products.setRecNo(row);
    const int row = products.recNo();
    const QString expectedFoto = currentFoto();
    QVERIFY(QFileInfo(expectedFoto).isFile());

    QSize shownSize;
    QString title;
    // A long timeout when the window should open, and a short one when it should not, so that the
    // negative cases do not wait for long.
    const bool opened = withModalWindow(
        [&] { QTest::keyClick(target, Qt::Key_F, Qt::KeyboardModifiers(modifiers)); },
        [&](QWidget* modal) {
            title = modal->windowTitle();
            shownSize = shownPictureSize(modal);
        },
        opens ? 5000 : 300);
    QCOMPARE(opened, opens);
    if (opens) {
        QCOMPARE(title, QStringLiteral("FFotoProduto"));
        // The window shows the current row's picture at the size it has when loaded from the file.
        QCOMPARE(shownSize, Picture::loadFromFile(expectedFoto).size());
    }
    // The photo command leaves the box text and the current row as they were.
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        QCOMPARE(edit->text(), QStringLiteral("abc"));
    QCOMPARE(products.recNo(), row);
    QVERIFY(m_errors.isEmpty());
}

// A code search that finds nothing leaves the grid empty with no current row. Ctrl+F must still
// open the photo window, now with no picture and no error.
void TestTarifexWindow::photoCommandWithEmptyGrid()
{
    openWindow(m_sample);
    typeInto(box("EAplicacao"), QStringLiteral("no such code"));
    QTest::keyClick(box("EAplicacao"), Qt::Key_Return);
    QCOMPARE(grid()->model()->rowCount(), 0);
    QCOMPARE(grid()->currentRow(), -1);
    // Starts out valid, so the comparison with QSize() below only passes if the modal callback ran
    // and found no picture.
    QSize shownSize(1, 1);
    QVERIFY(
        withModalWindow([&] { QTest::keyClick(box("EAplicacao"), Qt::Key_F, Qt::ControlModifier); },
                        [&](QWidget* modal) { shownSize = shownPictureSize(modal); }));
    QCOMPARE(shownSize, QSize());
    QVERIFY(m_errors.isEmpty());
}

void TestTarifexWindow::rightClickOnCodeBoxWhileGridHasFocus_data()
{
    // The same right click is delivered straight to the box, or through the window so that Qt
    // routes it to the child under the point.
    QTest::addColumn<bool>("throughWindow");
    QTest::newRow("events to the box") << false;
    QTest::newRow("events to the window") << true;
}

// The grid holds focus on row 3 when the right button is pressed on the code box.
void TestTarifexWindow::rightClickOnCodeBoxWhileGridHasFocus()
{
    QFETCH(bool, throughWindow);
    openWindow(m_sample);
    QLineEdit* code = box("EAplicacao");
    code->setText(QStringLiteral("BERMUDA"));
    // The centre of row 3's description cell, so the left click lands on that row.
    const QRect row3 = grid()->visualRect(grid()->model()->index(3, 1));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, row3.center());
    QCOMPARE(QApplication::focusWidget(), grid());
    QCOMPARE(grid()->currentRow(), 3);

    const QPoint at(20, 15);
    if (throughWindow)
        QTest::mousePress(m_window->windowHandle(), Qt::RightButton, {}, windowPoint(code, at));
    else
        QTest::mousePress(code, Qt::RightButton, {}, at);
    // The press focuses the box and runs its reset; the menu waits for the release.
    QCOMPARE(QApplication::focusWidget(), code);
    QCOMPARE(filterLine(), QStringLiteral("AND 1 = 1"));
    QCOMPARE(orderLine(), QStringLiteral("ORDER BY Produto"));
    QCOMPARE(grid()->currentRow(), 0);
    QVERIFY(!popupMenu()->isVisible());
    if (throughWindow)
        QTest::mouseRelease(m_window->windowHandle(), Qt::RightButton, {}, windowPoint(code, at));
    else
        QTest::mouseRelease(code, Qt::RightButton, {}, at);
    // The window's own menu opens on release, at the press point. The box keeps its text even
    // though the reset ran.
    QTRY_VERIFY(popupMenu()->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), popupMenu()); // never the box's edit menu
    QCOMPARE(popupMenu()->pos(), code->mapToGlobal(at));
    QCOMPARE(code->text(), QStringLiteral("BERMUDA"));

    // Read after the reset, so this is the first row's photo. That is the row the menu's Foto
    // command should show.
    const QString firstFoto = currentFoto();
    QAction* foto = m_window->findChild<QAction*>(QStringLiteral("TMIFoto"));
    QSize shownSize;
    QVERIFY(withModalWindow(
        [&] {
            // Clicking the centre of the Foto action's rectangle in the menu runs it, and the
            // photo window is expected to open as a modal.
            QTest::mouseClick(popupMenu(), Qt::LeftButton, {},
                              popupMenu()->actionGeometry(foto).center());
        },
        [&](QWidget* modal) { shownSize = shownPictureSize(modal); }));
    QCOMPARE(shownSize, Picture::loadFromFile(firstFoto).size());
    QVERIFY(m_errors.isEmpty());
}

// A right click on a data row or on the row indicator moves the current row first (rows 4 and 5).
// Anywhere else the row stays where it was, and the menu opens in every case.
void TestTarifexWindow::rightClickElsewhere_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("rowAfter"); // -1: unchanged
    QTest::newRow("data row") << "row" << 4;
    QTest::newRow("indicator") << "indicator" << 5;
    QTest::newRow("title row") << "title" << -1;
    QTest::newRow("label") << "Label2" << -1;
    QTest::newRow("frame") << "GroupBox1" << -1;
    QTest::newRow("window background") << "window" << -1;
}

void TestTarifexWindow::rightClickElsewhere()
{
    QFETCH(QString, target);
    QFETCH(int, rowAfter);
    openWindow(m_sample);
    // Starts on row 1, so both a row change and an unchanged row can be seen.
    m_window->catalogue().qProdutos().setRecNo(1);
    QSignalSpy reopened(&m_window->catalogue().qProdutos(), &DataSet::opened);

    QWidget* widget = nullptr;
    QPoint at;
    if (target == QLatin1String("row")) {
        widget = grid()->viewport();
        at = grid()->visualRect(grid()->model()->index(4, 1)).center();
    } else if (target == QLatin1String("indicator")) {
        widget = grid()->indicatorHeader()->viewport();
        // x = 5 falls inside the indicator column, which gridPainting checks is 11 px wide.
        at = QPoint(5, grid()->rowViewportPosition(5) + 5);
    } else if (target == QLatin1String("title")) {
        widget = grid()->titleHeader()->viewport();
        at = QPoint(grid()->columnViewportPosition(1) + 20, 5);
    } else if (target == QLatin1String("window")) {
        widget = m_window.get();
        at = QPoint(4, 4);
    } else {
        widget = m_window->findChild<QWidget*>(target);
        // Points inside the group box frame and inside the label, away from the other controls.
        at = target == QLatin1String("GroupBox1") ? QPoint(500, 72) : QPoint(10, 8);
    }
    QVERIFY(widget);
    // Checks that the chosen point really lies on the intended widget, using the window itself
    // when no child is there. Without this, a point that hit some other child would silently test
    // the wrong target.
    QCOMPARE(m_window->childAt(windowPoint(widget, at)) ? m_window->childAt(windowPoint(widget, at))
                                                        : m_window.get(),
             widget);
    QTest::mousePress(m_window->windowHandle(), Qt::RightButton, {}, windowPoint(widget, at));
    // The press alone already changes the row, before the release opens the menu.
    QCOMPARE(grid()->currentRow(), rowAfter < 0 ? 1 : rowAfter);
    QVERIFY(!popupMenu()->isVisible());
    QTest::mouseRelease(m_window->windowHandle(), Qt::RightButton, {}, windowPoint(widget, at));
    QTRY_VERIFY(popupMenu()->isVisible());
    QCOMPARE(popupMenu()->pos(), widget->mapToGlobal(at));
    QCOMPARE(grid()->currentRow(), rowAfter < 0 ? 1 : rowAfter);
    // None of these right clicks runs a reset, unlike a right click on a search box.
    QCOMPARE(reopened.count(), 0);
    checkGridInStep();
    popupMenu()->close();
}

void TestTarifexWindow::menuKeyShowsMenuAtClientTopLeft_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("search box") << "EReferencia";
    QTest::newRow("grid") << "DBGProdutos";
}

// The menu key opens the menu at the window's client top-left, whatever the pointer position it
// reports.
void TestTarifexWindow::menuKeyShowsMenuAtClientTopLeft()
{
    QFETCH(QString, control);
    openWindow(m_sample);
    QWidget* focused = m_window->findChild<QWidget*>(control);
    focused->setFocus(Qt::MouseFocusReason);
    // The menu key as the platform reports it: a keyboard request at the pointer's position.
    const QPoint pointer = focused->mapToGlobal(QPoint(40, 20));
    // The request carries the pointer at (40, 20) inside the control. The menu must not open
    // there.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, focused->mapFromGlobal(pointer),
                              pointer);
    QApplication::sendEvent(focused, &request);
    QTRY_VERIFY(popupMenu()->isVisible());
    QCOMPARE(popupMenu()->pos(), m_window->mapToGlobal(QPoint(0, 0)));
    QTest::keyClick(popupMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!popupMenu()->isVisible());
}

// The part before ':' names the expected row. The prefixes "first:" and "last:" make the case
// start at that end of the list. "current" means the key must neither move nor edit: typing,
// Enter, F2, Insert, Ctrl+Delete and Esc.
void TestTarifexWindow::gridKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");

    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << "current-1";
    QTest::newRow("Left") << int(Qt::Key_Left) << none << "current-1";
    QTest::newRow("Down") << int(Qt::Key_Down) << none << "current+1";
    QTest::newRow("Right") << int(Qt::Key_Right) << none << "current+1";
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << "current+page";
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none << "current-page";
    QTest::newRow("Home") << int(Qt::Key_Home) << none << "first";
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << "first";
    QTest::newRow("End") << int(Qt::Key_End) << none << "last";
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << "last";
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << ctrl << "top";
    QTest::newRow("Ctrl+Page Up") << int(Qt::Key_PageUp) << ctrl << "top";
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << ctrl << "bottom";
    QTest::newRow("Ctrl+Page Down") << int(Qt::Key_PageDown) << ctrl << "bottom";
    QTest::newRow("Up at the first row") << int(Qt::Key_Up) << none << "first:first";
    QTest::newRow("Down at the last row") << int(Qt::Key_Down) << none << "last:last";
    QTest::newRow("typing") << int(Qt::Key_A) << none << "current";
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << "current";
    QTest::newRow("F2") << int(Qt::Key_F2) << none << "current";
    QTest::newRow("Insert") << int(Qt::Key_Insert) << none << "current";
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << "current";
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << "current";
}

void TestTarifexWindow::gridKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);

    openWindow(m_sample);
    ProductGrid* g = grid();
    Query& products = m_window->catalogue().qProdutos();
    g->setFocus(Qt::TabFocusReason);
    // The number of rows shown. It must be more than 5 so that moves by a page differ clearly from
    // moves by one row.
    const int page = g->visibleRowCount();
    QVERIFY(page > 5);

    // Rows 10 .. 10 + page - 1 shown, row 40 current unless the case starts at an end.
    g->verticalScrollBar()->setValue(10);
    products.setRecNo(15);
    g->verticalScrollBar()->setValue(10);
    QCOMPARE(g->topRow(), 10);
    int start = 15;
    // Starting cases: row 0 for "first:", and the last row for "last:", which needs every row
    // fetched to be known. Row 40 for page moves gives a page of room either way. Row 15
    // otherwise.
    if (expected.startsWith(QLatin1String("first:"))) {
        start = 0;
    } else if (expected.startsWith(QLatin1String("last:"))) {
        products.fetchAll();
        start = products.fetchedCount() - 1;
    } else if (expected.endsWith(QLatin1String("page"))) {
        start = 40;
    }
    products.setRecNo(start);
    QCOMPARE(products.recNo(), start);
    // Read after the start row is set, because moving to row 40 or to the last row may scroll.
    const int top = g->topRow();
    // Navigation keys must never rewrite and rerun the query.
    const QStringList sqlBefore = products.sql();

    QTest::keyClick(g, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // The part before ':', so that "last:last" compares as "last".
    const QString what = expected.section(QLatin1Char(':'), 0, 0);
    int want = start;
    if (what == QLatin1String("current-1"))
        want = start - 1;
    else if (what == QLatin1String("current+1"))
        want = start + 1;
    else if (what == QLatin1String("current+page"))
        want = start + page;
    else if (what == QLatin1String("current-page"))
        want = start - page;
    else if (what == QLatin1String("first"))
        want = 0;
    else if (what == QLatin1String("top"))
        want = top;
    else if (what == QLatin1String("bottom"))
        want = top + page - 1;
    // End must fetch the whole list to reach the last row, and the model's row count must then
    // match the fetched count.
    if (what == QLatin1String("last")) {
        QVERIFY(products.allFetched());
        want = products.fetchedCount() - 1;
        QCOMPARE(g->model()->rowCount(), products.fetchedCount());
    }
    QCOMPARE(products.recNo(), want);
    checkGridInStep();
    if (what.endsWith(QLatin1String("page")))
        // The page moved with the row, as far as the list goes.
        QCOMPARE(g->topRow(), qBound(0, top + (want - start), g->verticalScrollBar()->maximum()));
    QCOMPARE(products.sql(), sqlBefore);
    // No key in the table may leave the data set in an editing state.
    QCOMPARE(products.state(), DataSet::State::Browse);
    QCOMPARE(QApplication::focusWidget(), g);
}

void TestTarifexWindow::gridMouseChoosesRow_data()
{
    QTest::addColumn<bool>("onIndicator");
    QTest::newRow("data row") << false;
    QTest::newRow("indicator") << true;
}

// A left click on row 6, in the data area at x = 100 or on the indicator at x = 5, sent through
// the window. It must focus the grid and make row 6 current.
void TestTarifexWindow::gridMouseChoosesRow()
{
    QFETCH(bool, onIndicator);
    openWindow(m_sample);
    ProductGrid* g = grid();
    QWidget* target = onIndicator ? g->indicatorHeader()->viewport() : g->viewport();
    const QPoint at(onIndicator ? 5 : 100, g->rowViewportPosition(6) + 5);
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, windowPoint(target, at));
    QCOMPARE(QApplication::focusWidget(), g);
    QCOMPARE(g->currentRow(), 6);
    checkGridInStep();
    QCOMPARE(filterLine(), QStringLiteral("AND 1 = 1")); // the grid has no entry handler
}

void TestTarifexWindow::columnResize_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("pressFromLine");
    QTest::addColumn<int>("drag");
    QTest::addColumn<int>("expectedWidth");

    // The grab zone runs from 3 px left of the divider to 4 px right of it. Column 0 starts at 60,
    // so 60 + 25 = 85, while a press 4 px left of the divider leaves 60.
    QTest::newRow("3 px left of the line") << 0 << -3 << 25 << 85;
    QTest::newRow("4 px left: no resize") << 0 << -4 << 5 << 60;
    // Column 2 starts at 30: dragging −10 gives 20, +10 from 4 px right gives 40, and a press 5 px
    // right is outside the zone.
    QTest::newRow("on the line, narrower") << 2 << 0 << -10 << 20;
    QTest::newRow("4 px right of the line") << 2 << 4 << 10 << 40;
    QTest::newRow("5 px right: no resize") << 2 << 5 << 5 << 30;
    // The narrowest width applied is 2 px: 60 − 58 = 2. A drag of 60 − 59 = 1 is refused and the
    // width stays 60.
    QTest::newRow("down to 2 px") << 0 << 0 << -58 << 2;
    QTest::newRow("down to 1 px: not applied") << 0 << 0 << -59 << 60;
}

void TestTarifexWindow::columnResize()
{
    QFETCH(int, column);
    QFETCH(int, pressFromLine);
    QFETCH(int, drag);
    QFETCH(int, expectedWidth);

    openWindow(m_sample);
    GridTitleHeader* titles = grid()->titleHeader();
    QWidget* area = titles->viewport();
    // The divider is the last pixel of the section: its position plus its width minus one.
    const int line = titles->sectionViewportPosition(column) + titles->sectionSize(column) - 1;
    const QPoint press(line + pressFromLine, 8);
    QList<int> widthsBefore;
    for (int c = 0; c < 6; ++c)
        widthsBefore << grid()->columnWidth(c);

    QTest::mousePress(area, Qt::LeftButton, {}, press);
    // A move halfway, then to the end, so the header sees a drag in progress before the release.
    QTest::mouseMove(area, press + QPoint(drag / 2, 0));
    QTest::mouseMove(area, press + QPoint(drag, 0));
    QTest::mouseRelease(area, Qt::LeftButton, {}, press + QPoint(drag, 0));

    QCOMPARE(grid()->columnWidth(column), expectedWidth);
    // Resizing one column must not change the width of any other fixed column.
    for (int c = 0; c < 6; ++c) {
        if (c != column)
            QCOMPARE(grid()->columnWidth(c), widthsBefore[c]);
    }
}

// Drags the code title in ten steps over the third column. Then it checks that reopening the list
// through a search keeps that visual order, and that logical column 0 is still "Cód.".
void TestTarifexWindow::columnMove()
{
    openWindow(m_sample);
    GridTitleHeader* titles = grid()->titleHeader();
    QWidget* area = titles->viewport();
    const QPoint from(titles->sectionViewportPosition(0) + 30, 8);
    const QPoint to(titles->sectionViewportPosition(2) + 20, 8);
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(area, from + (to - from) * step / 10);
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    QVERIFY(titles->visualIndex(0) > 0);
    const int moved = titles->visualIndex(0);

    // A search reopens the list; the columns stay where they were put.
    typeInto(box("EDescricao"), QStringLiteral("BLUSA"));
    QTest::keyClick(box("EDescricao"), Qt::Key_Return);
    QCOMPARE(titles->visualIndex(0), moved);
    QCOMPARE(grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cód."));
}

// Renaming the products table away makes the next search fail. There is exactly one error, the
// grid is empty with no current row, and focus stays in the box.
void TestTarifexWindow::handlerErrorsReachErrorBox()
{
    const QString folder = m_temp.filePath(QStringLiteral("vanishing"));
    QVERIFY(copyCatalogueTables(m_sample, folder));
    openWindow(folder);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(grid()->model()->rowCount() > 0);

    // The products table file. Renaming it makes the query unable to open while the window stays
    // up.
    const QString table = folder + QStringLiteral("/Cad_Produtos.DB");
    QVERIFY(QFile::rename(table, table + QStringLiteral(".away")));
    typeInto(box("EDescricao"), QStringLiteral("BLUSA"));
    QTest::keyClick(box("EDescricao"), Qt::Key_Return);
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(grid()->model()->rowCount(), 0);
    QCOMPARE(grid()->currentRow(), -1);
    QCOMPARE(QApplication::focusWidget(), box("EDescricao"));

    // Still usable: the next entry tries again, fails again, and works once the table is back.
    QTest::keyClick(box("EDescricao"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box("EAplicacao"));
    QCOMPARE(m_errors.size(), 2);
    QVERIFY(QFile::rename(table + QStringLiteral(".away"), table));
    QTest::keyClick(box("EAplicacao"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box("EReferencia"));
    QCOMPARE(m_errors.size(), 2);
    QVERIFY(grid()->model()->rowCount() > 0);
    checkGridInStep();
    // With rows back, Ctrl+F in the grid opens the photo window again.
    QVERIFY(withModalWindow([&] { QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier); },
                            [](QWidget*) {}));
}

// With no folder at all, the window still opens and stays visible. It shows no rows and hides
// every tier column, and each later box arrival adds one more error.
void TestTarifexWindow::unreachableCatalogue()
{
    openWindow(m_temp.filePath(QStringLiteral("no such folder")));
    // One error from the creation sequence, one from the first entry's reset.
    QCOMPARE(m_errors.size(), 2);
    QCOMPARE(m_errors[0], m_errors[1]);
    QVERIFY(m_window->isVisible());
    QCOMPARE(grid()->model()->rowCount(), 0);
    for (int c = 6; c < 12; ++c)
        QVERIFY(grid()->isColumnHidden(c));
    QTest::keyClick(box("EDescricao"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), box("EAplicacao"));
    QCOMPARE(m_errors.size(), 3);
}

// Cancel leaves the window with errors and no rows. Entering the password opens every table.
void TestTarifexWindow::passwordPrompt_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK with the password") << true;
}

void TestTarifexWindow::passwordPrompt()
{
    QFETCH(bool, confirm);
    const QString folder = m_temp.filePath(QStringLiteral("protected"));
    // The folder persists between data rows, so the protected catalogue is generated only for the
    // first row.
    if (!QFile::exists(folder + QStringLiteral("/Cad_Produtos.DB")))
        QVERIFY(generateSampleCatalogue(folder,
                                        {QStringLiteral("--password"), QStringLiteral("segredo")}));

    // Answers every prompt while the window is built and first entered.
    int prompts = 0;
    QStringList titles;
    // Polls every 20 ms for an active modal dialog named PasswordDialog. The polling keeps working
    // while the dialog's own event loop runs inside the window's construction or first entry.
    QTimer responder;
    responder.setInterval(20);
    connect(&responder, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QLatin1String("PasswordDialog"))
            return;
        ++prompts;
        titles << dialog->windowTitle();
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        // The password field must hide what is typed.
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        if (confirm) {
            QTest::keyClicks(password, QStringLiteral("segredo"));
            QTest::keyClick(password, Qt::Key_Return);
        } else {
            dialog->reject();
        }
    });
    responder.start();
    openWindow(folder);
    responder.stop();

    QVERIFY(prompts >= 1);
    for (const QString& title : titles)
        QCOMPARE(title, QStringLiteral("Enter password"));
    if (confirm) {
        QCOMPARE(prompts, 1); // registered once, it opens every table
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QVERIFY(grid()->model()->rowCount() > 0);
    } else {
        QVERIFY(!m_errors.isEmpty());
        QCOMPARE(grid()->model()->rowCount(), 0);
    }
    // Restores the passwords to what initTestCase set, so that "segredo" does not stay registered
    // for later tests.
    Session::defaultSession().removeAllPasswords();
    Session::defaultSession().addPassword(QStringLiteral("2718203"));
}

// Checks the window title, the labels and their buddies, and the names that accessibility reads
// for each search box and for the grid's cells. It also checks the Foto action's text, its Ctrl+F
// shortcut and its place in the context menu.
void TestTarifexWindow::accessibleNamesAndCells()
{
    openWindow(m_sample);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tarifex      v 2019.08.07"));
    const struct
    {
        const char* box;
        const char* label;
        const char* text;
    } boxes[] = {{"EDescricao", "Label1", "Localizar por descrição"},
                 {"EAplicacao", "Label2", "Localizar por código"},
                 {"EReferencia", "Label3", "Localizar por referência"}};
    for (const auto& b : boxes) {
        auto* label = m_window->findChild<QLabel*>(QLatin1String(b.label));
        QCOMPARE(label->text(), QString::fromUtf8(b.text));
        QCOMPARE(label->buddy(), box(b.box));
        QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(box(b.box));
        // A box's accessible name comes from the text of its buddy label.
        QCOMPARE(edit->text(QAccessible::Name), QString::fromUtf8(b.text));
    }

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid());
    QVERIFY(!table->text(QAccessible::Name).isEmpty());
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    const QAbstractItemModel* model = grid()->model();
    QCOMPARE(cells->columnDescription(1), QStringLiteral("Descrição"));
    // Columns code, description and "$ padrão" of the first row. Each must have text, and the
    // cell's accessible name must equal that text.
    for (int c : {0, 1, 4}) {
        QAccessibleInterface* cell = cells->cellAt(0, c);
        QVERIFY(cell);
        QVERIFY(!model->index(0, c).data().toString().isEmpty());
        QCOMPARE(cell->text(QAccessible::Name), model->index(0, c).data().toString());
    }

    QAction* foto = m_window->findChild<QAction*>(QStringLiteral("TMIFoto"));
    QCOMPARE(foto->text(), QStringLiteral("Foto do produto"));
    QCOMPARE(foto->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    QVERIFY(popupMenu()->actions().contains(foto));
}

// Paints the grid while it does not have focus. The current row must still use the active
// highlight colour, and only that row carries the indicator arrow.
void TestTarifexWindow::gridPainting()
{
    openWindow(m_sample);
    QCOMPARE(QApplication::focusWidget(), box("EDescricao")); // the grid has no focus
    ProductGrid* g = grid();
    const QImage shot = g->grab().toImage();
    // Offsets of the cell area, the title header and the indicator header inside the grabbed
    // image, so that pixel positions can be taken from each part's own geometry.
    const QPoint cells = g->viewport()->mapTo(g, QPoint(0, 0));
    const QPoint titles = g->titleHeader()->mapTo(g, QPoint(0, 0));
    const QPoint arrows = g->indicatorHeader()->mapTo(g, QPoint(0, 0));
    const QColor highlight = g->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor base = g->palette().color(QPalette::Active, QPalette::Base);

    QCOMPARE(g->indicatorHeader()->width(), 11);
    // Row height is the font's line height plus 4.
    QCOMPARE(g->rowHeight(0), QFontMetrics(g->font()).height() + 4);

    // Titles: pure blue with white text.
    const int descriptionLeft = titles.x() + g->columnViewportPosition(1);
    // Sampled 3 px inside the description title, clear of its raised edge.
    QCOMPARE(shot.pixelColor(descriptionLeft + 3, titles.y() + 3), QColor(0, 0, 255));
    int white = 0;
    for (int x = descriptionLeft + 3; x < descriptionLeft + g->columnWidth(1) - 3; ++x)
        for (int y = titles.y() + 3; y < titles.y() + g->titleHeader()->height() - 3; ++y)
            white += shot.pixelColor(x, y) == QColor(255, 255, 255);
    QVERIFY(white > 20);

    for (int c = 0; c < 6; ++c) {
        const int left = cells.x() + g->columnViewportPosition(c);
        const int right = left + g->columnWidth(c) - 1;
        // The current row in the highlight colour on every cell, the next row not.
        QCOMPARE(shot.pixelColor(left + 1, cells.y() + g->rowHeight(0) - 2), highlight);
        QCOMPARE(shot.pixelColor(left + 1, cells.y() + 2 * g->rowHeight(0) - 2), base);
        // Silver lines at the right of each cell.
        QCOMPARE(shot.pixelColor(right, cells.y() + g->rowHeight(0) + 5), QColor(192, 192, 192));
    }

    // The arrow on the current row only.
    auto darkPixels = [&](int row) {
        int dark = 0;
        for (int x = arrows.x() + 2; x < arrows.x() + 9; ++x)
            for (int y = arrows.y() + row * g->rowHeight(0) + 2;
                 y < arrows.y() + (row + 1) * g->rowHeight(0) - 2; ++y)
                dark += shot.pixelColor(x, y).lightness() < 40;
        return dark;
    };
    QVERIFY(darkPixels(0) >= 7);
    QCOMPARE(darkPixels(1), 0);
}

// Each element's font is checked through QFontInfo, that is the font actually resolved, for
// family, pixel size and boldness. Then the window frame hints, the maximised state and the
// button-coloured background are checked.
void TestTarifexWindow::fontsAndWindowFrame()
{
    openWindow(m_sample);
    struct Expected
    {
        QFont font;
        QString family;
        int pixels;
        bool bold;
    };
    ProductGrid* g = grid();
    // Cells of the fixed columns (0 and 5 sampled) use 17 px. Tier columns (6 and 11) use the
    // grid's 20 px font.
    const QList<Expected> fonts = {
        {m_window->font(), QStringLiteral("Liberation Sans"), 13, false},
        {m_window->findChild<QLabel*>(QStringLiteral("Label1"))->font(),
         QStringLiteral("Liberation Sans"), 13, false},
        {box("EDescricao")->font(), QStringLiteral("Liberation Serif"), 27, false},
        {box("EReferencia")->font(), QStringLiteral("Liberation Serif"), 27, false},
        {g->font(), QStringLiteral("Liberation Serif"), 20, false},
        {g->titleHeader()->font(), QStringLiteral("Liberation Serif"), 17, true},
        {g->cellFont(0), QStringLiteral("Liberation Serif"), 17, false},
        {g->cellFont(5), QStringLiteral("Liberation Serif"), 17, false},
        {g->cellFont(6), QStringLiteral("Liberation Serif"), 20, false},
        {g->cellFont(11), QStringLiteral("Liberation Serif"), 20, false},
    };
    for (const Expected& e : fonts) {
        const QFontInfo info(e.font);
        QCOMPARE(info.family(), e.family);
        QCOMPARE(info.pixelSize(), e.pixels);
        QCOMPARE(info.bold(), e.bold);
    }

    // A system menu and a close button, but no minimise or maximise buttons, even though the
    // window opens maximised.
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_window->isMaximized());
    QCOMPARE(m_window->palette().color(m_window->backgroundRole()),
             m_window->palette().color(QPalette::Button));
}

// A custom main because the program's own Application class has to exist before the tests run.
int main(int argc, char** argv)
{
    // Set before the application object is created, because Qt reads this variable at startup.
    // With scaling off, the expected pixel sizes and the 11 px indicator hold exactly.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    TestTarifexWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarifexwindow.moc"
