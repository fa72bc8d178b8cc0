#pragma once

#include <QHash>
#include <QTableView>

namespace tfx {

class DataSet;
class GridIndicatorHeader;
class GridTitleHeader;
class ProductGridModel;

// The read-only product grid: one current row, which is always the data set's current row, shown
// in the highlight colours across the row and by the indicator's arrow. The keyboard moves
// through rows only (Up/Left, Down/Right, Page Up/Down, Home/End, and with Ctrl the top and
// bottom rows shown); every other key changes nothing. Tab leaves the grid.
class ProductGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ProductGrid(QWidget* parent = nullptr);

    void setProductModel(ProductGridModel* model);
    ProductGridModel* productModel() const { return m_model; }

    // The current row: the data set's, -1 when it is closed or empty.
    int currentRow() const;

    // Cell fonts: a column's own, or the grid's font.
    QFont cellFont(int column) const { return m_columnFonts.value(column, font()); }
    void setColumnFont(int column, const QFont& font);
    void setTitleFont(const QFont& font);

    GridTitleHeader* titleHeader() const { return m_titles; }
    GridIndicatorHeader* indicatorHeader() const { return m_indicator; }

    // Rows shown in full, and the first and last of them.
    int visibleRowCount() const;
    int topRow() const;
    int bottomRow() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataSet* dataSet() const;
    void moveTo(int row);
    void moveBy(int rows);
    void movePage(int direction);
    void followDataSet();
    void updateRowHeight();

    ProductGridModel* m_model = nullptr;
    GridTitleHeader* m_titles = nullptr;
    GridIndicatorHeader* m_indicator = nullptr;
    QHash<int, QFont> m_columnFonts;
    bool m_following = false;
};

} // namespace tfx
