/*
 * Turns a vertical header into the grid's indicator column. setCurrentRow records the arrow's row
 * and repaints only the sections that change. paintSection draws every row as a raised cell
 * through gridpainting and adds the arrow on the current row. paintEvent fills the space below the
 * rows. The mouse handlers report presses as rowPressed and swallow every other mouse action, so
 * the header itself never selects, resizes or moves rows.
 */
#include "GridIndicatorHeader.h"

#include "GridPainting.h"

#include <QMouseEvent>
#include <QPainter>

namespace tfx {

namespace gp = gridpainting;

GridIndicatorHeader::GridIndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    // Fixed, unmovable and unclickable sections mean rows cannot be resized, dragged or selected
    // from the indicator.
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsMovable(false);
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(1);
    setFixedWidth(IndicatorWidth);
    setFocusPolicy(Qt::NoFocus);
}

void GridIndicatorHeader::setCurrentRow(int row)
{
    // An unchanged row returns early, so repeated calls cost no repaint.
    if (row == m_currentRow)
        return;
    const int previous = m_currentRow;
    m_currentRow = row;
    // -1 stands for no current row, and no section is repainted for it.
    if (previous >= 0)
        updateSection(previous);
    if (row >= 0)
        updateSection(row);
}

void GridIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    const QPalette& colours = palette();
    const QRect inner =
        gp::drawFixedCell(*painter, rect, colours.color(QPalette::Active, QPalette::Button),
                          colours.color(QPalette::Active, QPalette::Light),
                          colours.color(QPalette::Active, QPalette::Dark));
    if (logicalIndex == m_currentRow) {
        // A solid triangle pointing at the row, 4 pixels wide and 7 high.
        const int left = inner.left() + (inner.width() - 4) / 2;
        // Example: the 11-pixel rect leaves an 8-pixel inner area, so left = inner.left() + 2 and
        // the points span x left..left+3 and y middle-3..middle+3.
        const int middle = inner.top() + inner.height() / 2;
        const QPoint arrow[] = {{left, middle - 3}, {left + 3, middle}, {left, middle + 3}};
        // Without antialiasing the triangle's edges fall on whole pixels.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(colours.color(QPalette::Active, QPalette::WindowText));
        painter->setBrush(colours.color(QPalette::Active, QPalette::WindowText));
        painter->drawPolygon(arrow, 3);
    }
    painter->restore();
}

void GridIndicatorHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    // Below the last row the indicator column shows the grid's background.
    const int end = count() > 0 ? length() - offset() : 0;
    if (end < viewport()->height()) {
        QPainter painter(viewport());
        painter.fillRect(QRect(0, end, viewport()->width(), viewport()->height() - end),
                         palette().color(QPalette::Active, QPalette::Base));
    }
}

void GridIndicatorHeader::mousePressEvent(QMouseEvent* event)
{
    // Below the last row logicalIndexAt gives -1, so no row is asked for.
    const int row = logicalIndexAt(event->position().toPoint());
    if (row >= 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        emit rowPressed(row);
    // Accepted in every case, so the base header never starts a selection.
    event->accept();
}

void GridIndicatorHeader::mouseMoveEvent(QMouseEvent* event)
{
    // Swallowed so the base header neither drags nor selects.
    event->accept();
}

void GridIndicatorHeader::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void GridIndicatorHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as one more press and emits rowPressed again.
    mousePressEvent(event);
}

} // namespace tfx
