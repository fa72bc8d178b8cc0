#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QTransform>

namespace tfx {

// Windows drawing attributes as Qt sees them; shared by the two metafile players.
namespace gdi {

QColor colour(quint32 colorRef);
// A pen of the given style bits (style, end cap, join); cosmetic pens are one device pixel wide.
QPen pen(quint32 style, double width, const QColor& colour, bool cosmetic);
// Solid, hollow and hatched brushes.
QBrush brush(quint32 style, const QColor& colour, quint32 hatch);
Qt::FillRule fillRule(quint32 polyFillMode);
// The font of a logical font's face and style; its size is set where it is drawn.
QFont font(const QString& face, int weight, bool italic, bool underline, bool strikeOut);
// The pixel size of the em square for a logical font height: negative heights give the
// character height, positive ones the cell height (ascent plus descent).
double emHeight(const QFont& font, double logicalHeight);
// Draws text with the painter's font and pen colour. Text that would come out very large (or
// strangely stretched) on the device goes through outlines rather than Qt's glyph cache, which
// cannot make bitmaps of such glyphs; text too small to see is left out.
void drawText(QPainter& painter, const QPointF& baseline, const QString& text);
// False for a transformation that cannot be drawn with (not finite, huge or singular).
bool drawable(const QTransform& t);
// Binary raster operation (SetROP2) of pens and brushes.
QPainter::CompositionMode mixMode(quint32 rop2);

} // namespace gdi

} // namespace tfx
