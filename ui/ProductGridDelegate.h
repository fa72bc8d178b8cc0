#pragma once

#include <QStyledItemDelegate>

namespace tfx {

class ProductGrid;

// Paints a data cell of the product grid: its text two pixels in from the left and top (numbers
// right-aligned), in the column's font, silver lines at its right and bottom, and the current
// row in the highlight colours whether or not the grid has the focus; never a focus rectangle.
class ProductGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProductGridDelegate(ProductGrid& grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ProductGrid& m_grid;
};

} // namespace tfx
