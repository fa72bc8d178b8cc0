#pragma once

#include <QHeaderView>

namespace tfx {

// The title row of the product grid: centred white titles on pure blue, raised. A column is
// resized by dragging within 3 pixels left and 4 pixels right of its right-hand line (the new
// width is kept only if it is more than 1 pixel) and moved by dragging its title.
class GridTitleHeader : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr int ResizeZoneLeft = 3;
    static constexpr int ResizeZoneRight = 4;

    explicit GridTitleHeader(QWidget* parent = nullptr);

    // The height follows the title font: its text height, 4 pixels of margin and the line.
    void setTitleFont(const QFont& font);

    // The column whose right-hand line is within reach of viewport position x, or -1.
    int columnToResizeAt(int x) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_resizing = -1;
    int m_pressX = 0;
    int m_originalWidth = 0;
};

} // namespace tfx
