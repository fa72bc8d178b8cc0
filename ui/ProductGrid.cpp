/*
 * Keeps a QTableView and a data set's current row in step, in both directions. Moves of the data
 * set arrive through currentRowChanged and model resets into followDataSet, which moves the
 * indicator, the selection and the scroll position while m_following stops currentChanged from
 * sending the move back. Keys, mouse presses and drags, and the indicator's rowPressed all go
 * through moveTo, which sets the data set's row and so returns through followDataSet. Until
 * setProductModel is called, currentRow is -1 and every move does nothing.
 */
#include "ProductGrid.h"

#include "DataSet.h"
#include "GridIndicatorHeader.h"
#include "GridPainting.h"
#include "GridTitleHeader.h"
#include "ProductGridDelegate.h"
#include "ProductGridModel.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace tfx {

ProductGrid::ProductGrid(QWidget* parent)
    : QTableView(parent), m_titles(new GridTitleHeader(this)),
      m_indicator(new GridIndicatorHeader(this))
{
    setHorizontalHeader(m_titles);
    setVerticalHeader(m_indicator);
    setItemDelegate(new ProductGridDelegate(*this));
    setShowGrid(false); // the cells draw their own lines
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Backtab move the focus out of the grid rather than between cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // A press on the indicator lands on the header, not the grid, so the grid takes the focus
    // itself before moving.
    connect(m_indicator, &GridIndicatorHeader::rowPressed, this, [this](int row) {
        setFocus(Qt::MouseFocusReason);
        moveTo(row);
    });
    // The corner button's paint events go to eventFilter, which draws it as a fixed cell.
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);
    updateRowHeight();
}

void ProductGrid::setProductModel(ProductGridModel* model)
{
    m_model = model;
    setModel(model);
    // A reset (data set opened or closed, columns changed) starts at the top with the data set's
    // row reselected.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        followDataSet();
        scrollToTop();
    });
    connect(&model->dataSet(), &DataSet::currentRowChanged, this, &ProductGrid::followDataSet);
    // Picks up the data set's row at once, in case it is already open.
    followDataSet();
}

DataSet* ProductGrid::dataSet() const
{
    return m_model ? &m_model->dataSet() : nullptr;
}

int ProductGrid::currentRow() const
{
    DataSet* data = dataSet();
    return data ? data->recNo() : -1;
}

void ProductGrid::setColumnFont(int column, const QFont& font)
{
    m_columnFonts.insert(column, font);
    viewport()->update();
}

void ProductGrid::setTitleFont(const QFont& font)
{
    m_titles->setTitleFont(font);
}

void ProductGrid::updateRowHeight()
{
    // The grid font's text height, 3 pixels of margin and the row line.
    const int height = QFontMetrics(font()).height() + 3 + 1;
    // A font 13 pixels high gives rows of 17 pixels.
    m_indicator->setDefaultSectionSize(height);
}

int ProductGrid::visibleRowCount() const
{
    // Whole rows only: a 170-pixel viewport with 17-pixel rows gives 10, and a viewport shorter
    // than one row still counts as 1.
    return qMax(1, viewport()->height() / qMax(1, m_indicator->defaultSectionSize()));
}

int ProductGrid::topRow() const
{
    const int row = rowAt(0);
    // rowAt gives -1 when no row is at the top, as with an empty model.
    return row >= 0 ? row : 0;
}

int ProductGrid::bottomRow() const
{
    const int rows = m_model ? m_model->rowCount() : 0;
    // Top row 5, 10 rows shown and 12 rows in the model give min(14, 11) = 11; with no rows the
    // result is 0, not -1.
    return qMax(0, qMin(topRow() + visibleRowCount() - 1, rows - 1));
}

void ProductGrid::moveTo(int row)
{
    // Negative targets become row 0; no upper bound is applied here.
    if (DataSet* data = dataSet())
        data->setRecNo(qMax(0, row));
}

void ProductGrid::moveBy(int rows)
{
    moveTo(currentRow() + rows);
}

void ProductGrid::movePage(int direction)
{
    // The page scrolls with the current row, which keeps its place on the screen.
    const int page = visibleRowCount();
    const int before = currentRow();
    // Read before the move, because setRecNo returns through followDataSet, whose scrollTo may
    // already have scrolled.
    const int topBefore = verticalScrollBar()->value();
    moveBy(direction * page);
    // The rows actually moved, fewer than a page near either end: from row 3 with a 10-row page,
    // Page Up reaches row 0 and scrolls up 3.
    const int moved = currentRow() - before;
    verticalScrollBar()->setValue(topBefore + moved);
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

void ProductGrid::followDataSet()
{
    if (!m_model)
        return;
    const int row = currentRow();
    m_indicator->setCurrentRow(row);
    // While set, the setCurrentIndex below reaches currentChanged without calling moveTo again.
    m_following = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex cell = m_model->index(row, 0);
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        scrollTo(cell, QAbstractItemView::EnsureVisible);
    } else {
        // Row -1 (closed or empty data set) or a row past the model's rows: nothing is
        // highlighted.
        selectionModel()->clear();
    }
    m_following = false;
    // The delegate highlights by currentRow, not by the selection, so every visible cell is
    // repainted.
    viewport()->update();
}

void ProductGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Whatever moves the view's current cell moves the data set's row too.
    if (!m_following && current.isValid() && current.row() != currentRow())
        moveTo(current.row());
    viewport()->update();
}

void ProductGrid::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        // With Ctrl, Up goes to the first row on the screen rather than one row up.
        ctrl ? moveTo(topRow()) : moveBy(-1);
        break;
    case Qt::Key_Left:
        moveBy(-1);
        break;
    case Qt::Key_Down:
        ctrl ? moveTo(bottomRow()) : moveBy(1);
        break;
    case Qt::Key_Right:
        moveBy(1);
        break;
    case Qt::Key_PageUp:
        ctrl ? moveTo(topRow()) : movePage(-1);
        break;
    case Qt::Key_PageDown:
        ctrl ? moveTo(bottomRow()) : movePage(1);
        break;
    case Qt::Key_Home:
        moveTo(0);
        break;
    case Qt::Key_End:
        if (DataSet* data = dataSet()) {
            // Every remaining row is loaded first, so End reaches the data set's real last row,
            // not the last one fetched so far.
            data->fetchAll();
            moveTo(data->fetchedCount() - 1);
        }
        break;
    case Qt::Key_Menu:
        // The window's context menu.
        event->ignore();
        // Returning before accept leaves the event ignored, so it travels on to the parent window.
        return;
    default:
        // Read-only: typing, Enter, F2, Insert, Ctrl+Delete and Esc change nothing.
        break;
    }
    // Every key is accepted without calling QTableView, so none reaches the base view's handling
    // or the parent window.
    event->accept();
}

void ProductGrid::mousePressEvent(QMouseEvent* event)
{
    // The right button moves the row too, so the row is already moved when a context menu opens on
    // the release.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const int row = rowAt(event->position().toPoint().y());
        // A press below the last row moves nothing.
        if (row >= 0)
            moveTo(row);
    }
    // QTableView's own press handling never runs; the selection changes only by following the data
    // set.
    event->accept();
}

void ProductGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with the left button keeps moving to the row under the pointer.
    if (event->buttons() & Qt::LeftButton) {
        const int row = rowAt(event->position().toPoint().y());
        if (row >= 0)
            moveTo(row);
    }
    event->accept();
}

void ProductGrid::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ProductGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click acts as another press and never reaches QTableView's double-click handling.
    mousePressEvent(event);
}

void ProductGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Rows follow the new font's height.
    if (event->type() == QEvent::FontChange)
        updateRowHeight();
}

bool ProductGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The cell above the indicator column is a raised cell of button face like the indicators.
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        auto* corner = static_cast<QWidget*>(watched);
        QPainter painter(corner);
        const QPalette& colours = palette();
        gridpainting::drawFixedCell(painter, corner->rect(),
                                    colours.color(QPalette::Active, QPalette::Button),
                                    colours.color(QPalette::Active, QPalette::Light),
                                    colours.color(QPalette::Active, QPalette::Dark));
        // Returning true keeps the button's own painting from running.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace tfx
