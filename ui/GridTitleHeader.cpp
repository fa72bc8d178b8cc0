/*
 * Turns a horizontal header into the grid's title row, with column resizing done by its own mouse
 * handlers. columnToResizeAt finds the column line under the mouse. A press there records the
 * column, the press position and the starting width in m_resizing, m_pressX and m_originalWidth.
 * Moves resize from those values, and the release sets the final width and clears m_resizing.
 * Presses elsewhere go to QHeaderView, which moves columns. paintSection draws each title through
 * gridpainting.
 */
#include "GridTitleHeader.h"

#include "GridPainting.h"

#include <QMouseEvent>
#include <QPainter>

namespace tfx {

namespace gp = gridpainting;

GridTitleHeader::GridTitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // Fixed mode turns off QHeaderView's own resize handles, so only the wider zone handled below
    // resizes.
    setSectionResizeMode(QHeaderView::Fixed); // resizing is ours, with our reach
    setSectionsMovable(true);
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(1);
    setDefaultAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    // Tracking delivers moves with no button held, which the cursor change in mouseMoveEvent
    // needs.
    viewport()->setMouseTracking(true);
}

void GridTitleHeader::setTitleFont(const QFont& font)
{
    setFont(font);
    // Example: a font 13 pixels high gives a header 13 + 4 + 1 = 18 pixels high.
    setFixedHeight(QFontMetrics(font).height() + 4 + 1);
}

int GridTitleHeader::columnToResizeAt(int x) const
{
    // Columns are checked in visual order, skipping hidden ones, and the first zone that holds x
    // wins. Example: a column at 100 that is 60 wide has its line at 159 and its zone from 156 to
    // 163.
    for (int visual = 0; visual < count(); ++visual) {
        const int column = logicalIndex(visual);
        if (isSectionHidden(column))
            continue;
        const int line = sectionViewportPosition(column) + sectionSize(column) - 1;
        if (x >= line - ResizeZoneLeft && x <= line + ResizeZoneRight)
            return column;
    }
    return -1;
}

void GridTitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    const QRect inner = gp::drawFixedCell(*painter, rect, gp::TitleColour,
                                          palette().color(QPalette::Active, QPalette::Light),
                                          palette().color(QPalette::Active, QPalette::Dark));
    const QString title =
        model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    // The text starts TextInset below the top and leaves out the grid line pixels.
    const QRect text = rect.adjusted(0, gp::TextInset, -1, -1);
    // Clipping to the inner area keeps long titles off the raised edge.
    painter->setClipRect(inner);
    painter->setFont(font());
    painter->setPen(gp::TitleTextColour);
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, title);
    painter->restore();
}

void GridTitleHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    // Beyond the last column the title row shows the grid's background.
    const int end = length() - offset();
    if (end < viewport()->width()) {
        QPainter painter(viewport());
        painter.fillRect(QRect(end, 0, viewport()->width() - end, viewport()->height()),
                         palette().color(QPalette::Active, QPalette::Base));
    }
}

void GridTitleHeader::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    // Only a left press within a zone starts a resize. Any other press goes to the base class,
    // which can start a column move.
    const int column = event->button() == Qt::LeftButton ? columnToResizeAt(x) : -1;
    if (column < 0) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    m_resizing = column;
    m_pressX = x;
    m_originalWidth = sectionSize(column);
    event->accept();
}

void GridTitleHeader::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    if (m_resizing >= 0) {
        // Example: a width of 65 pressed at x 130 and dragged to x 110 becomes 45. Widths of 1 or
        // less are skipped, keeping the last accepted width.
        const int width = m_originalWidth + x - m_pressX;
        if (width > 1)
            resizeSection(m_resizing, width);
        event->accept();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
    // The cursor changes only while no button is held, so it stays put during a base-class drag.
    if (event->buttons() == Qt::NoButton) {
        if (columnToResizeAt(x) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    }
}

void GridTitleHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Releases that end no resize, or that come from other buttons, go to the base class.
    if (m_resizing < 0 || event->button() != Qt::LeftButton) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int width = m_originalWidth + event->position().toPoint().x() - m_pressX;
    // A final width of 1 or less restores the width from before the press.
    resizeSection(m_resizing, width > 1 ? width : m_originalWidth);
    m_resizing = -1;
    event->accept();
}

void GridTitleHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is a second press: it may start another resize, nothing more.
    mousePressEvent(event);
}

} // namespace tfx
