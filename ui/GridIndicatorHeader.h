#pragma once

#include <QHeaderView>

namespace tfx {

// The indicator column at the left of the product grid: 11 pixels of raised button face per
// row, with an arrow on the current row only. A press on a row's indicator asks for that row.
class GridIndicatorHeader : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr int IndicatorWidth = 11;

    explicit GridIndicatorHeader(QWidget* parent = nullptr);

    void setCurrentRow(int row);
    int currentRow() const { return m_currentRow; }

signals:
    void rowPressed(int row);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_currentRow = -1;
};

} // namespace tfx
