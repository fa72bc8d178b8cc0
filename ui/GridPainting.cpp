/*
 * Paints the edges of the grid's cells. drawCellLines draws the one-pixel grid lines that belong
 * to every cell. drawFixedCell builds on it for title and indicator cells and returns the area
 * left for content.
 */
#include "GridPainting.h"

#include <QPainter>
#include <QRect>

namespace tfx::gridpainting {

void drawCellLines(QPainter& painter, const QRect& cell, const QColor& lines)
{
    // The cell's last pixel column and last pixel row are its grid lines.
    painter.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()), lines);
    painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), lines);
}

QRect drawFixedCell(QPainter& painter, const QRect& cell, const QColor& fill,
                    const QColor& highlight, const QColor& shadow)
{
    // Example: an 11x18 cell at (0,0) gives a 10x17 filled area. The 8x15 area at (1,1) is
    // returned.
    const QRect inner = cell.adjusted(0, 0, -1, -1);
    painter.fillRect(inner, fill);
    drawCellLines(painter, cell, FixedLineColour);
    // Raised: light along the top and left, shadow along the bottom and right.
    painter.fillRect(QRect(inner.left(), inner.top(), inner.width(), 1), highlight);
    painter.fillRect(QRect(inner.left(), inner.top(), 1, inner.height()), highlight);
    painter.fillRect(QRect(inner.left(), inner.bottom(), inner.width(), 1), shadow);
    painter.fillRect(QRect(inner.right(), inner.top(), 1, inner.height()), shadow);
    // Removes the one-pixel raised edge on every side.
    return inner.adjusted(1, 1, -1, -1);
}

} // namespace tfx::gridpainting
