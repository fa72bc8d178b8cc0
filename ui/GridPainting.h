#pragma once

#include <QColor>

class QPainter;
class QRect;

namespace tfx {

// Colours and edges shared by the cells of the product grid. A cell's rectangle includes its
// grid lines: the last pixel column and the last pixel row.
namespace gridpainting {

inline const QColor DataLineColour{0xC0, 0xC0, 0xC0}; // silver
inline const QColor FixedLineColour{0x00, 0x00, 0x00};
inline const QColor TitleColour{0x00, 0x00, 0xFF}; // pure blue
inline const QColor TitleTextColour{0xFF, 0xFF, 0xFF};

// Pixels between a cell's left and top edges and its text.
constexpr int TextInset = 2;
// Pixels between a right-aligned text and the cell's right edge.
constexpr int RightTextInset = 3;

// Draws the grid lines at the right and bottom of `cell`.
void drawCellLines(QPainter& painter, const QRect& cell, const QColor& lines);

// A title or indicator cell: filled, with black grid lines and a raised edge inside them.
// Returns the area inside the edge.
QRect drawFixedCell(QPainter& painter, const QRect& cell, const QColor& fill,
                    const QColor& highlight, const QColor& shadow);

} // namespace gridpainting
} // namespace tfx
