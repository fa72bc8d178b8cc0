/*
 * Draws every data cell by hand instead of through QStyledItemDelegate's painting, taking the
 * highlight from the grid's currentRow and the alignment from the model's TextAlignmentRole.
 */
#include "ProductGridDelegate.h"

#include "GridPainting.h"
#include "ProductGrid.h"

#include <QPainter>

namespace tfx {

namespace gp = gridpainting;

ProductGridDelegate::ProductGridDelegate(ProductGrid& grid)
    : QStyledItemDelegate(&grid), m_grid(grid)
{}

void ProductGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const QPalette& colours = m_grid.palette();
    // The highlight comes from the data set's row, not from option.state, so it does not depend on
    // the selection or the focus.
    const bool current = index.row() == m_grid.currentRow();
    const QRect cell = option.rect;
    // The last column and row of pixels are left to the cell lines.
    const QRect inside = cell.adjusted(0, 0, -1, -1);

    painter->save();
    painter->fillRect(
        inside, colours.color(QPalette::Active, current ? QPalette::Highlight : QPalette::Base));
    gp::drawCellLines(*painter, cell, gp::DataLineColour);

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const QFont font = m_grid.cellFont(index.column());
        const bool right = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
        const QRect area = right ? inside.adjusted(0, gp::TextInset, -gp::RightTextInset, 0)
                                 : inside.adjusted(gp::TextInset, gp::TextInset, 0, 0);
        // Clipping keeps long text off the lines.
        painter->setClipRect(inside);
        painter->setFont(font);
        painter->setPen(colours.color(QPalette::Active,
                                      current ? QPalette::HighlightedText : QPalette::WindowText));
        painter->drawText(
            area, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextSingleLine,
            text);
    }
    painter->restore();
}

QSize ProductGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QFontMetrics metrics(m_grid.cellFont(index.column()));
    // Width is the text plus both insets and one pixel for the right line; every row gets row 0's
    // height.
    return QSize(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + gp::TextInset +
                     gp::RightTextInset + 1,
                 m_grid.rowHeight(0));
}

} // namespace tfx
