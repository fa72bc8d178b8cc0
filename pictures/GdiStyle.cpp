/*
 * Maps GDI style values onto Qt objects: COLORREFs to QColor, pen and brush styles to QPen and
 * QBrush, polygon fill modes to fill rules, ROP2 codes to composition modes, and logical font
 * fields to QFont. drawable and drawText guard painting against transforms and sizes that are
 * non-finite, singular or extreme. The functions keep no shared state.
 */
#include "GdiStyle.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tfx::gdi {

QColor colour(quint32 colorRef)
{
    // A COLORREF holds red in the low byte, then green, then blue; the top byte is ignored, so
    // 0x0000ff is pure red.
    return QColor(int(colorRef & 0xff), int((colorRef >> 8) & 0xff), int((colorRef >> 16) & 0xff));
}

QPen pen(quint32 style, double width, const QColor& colour, bool cosmetic)
{
    QPen result(colour);
    // The low four bits select the dash pattern; 5 is the null pen, 8 is also dotted, and any
    // other value, including 0, is solid.
    switch (style & 0x0f) {
    case 1:
        result.setStyle(Qt::DashLine);
        break;
    case 2:
        result.setStyle(Qt::DotLine);
        break;
    case 3:
        result.setStyle(Qt::DashDotLine);
        break;
    case 4:
        result.setStyle(Qt::DashDotDotLine);
        break;
    case 5:
        return QPen(Qt::NoPen);
    case 8:
        result.setStyle(Qt::DotLine);
        break;
    default:
        result.setStyle(Qt::SolidLine);
        break;
    }
    // Cosmetic pens and zero, negative or NaN widths become one-pixel lines; their cap and join
    // bits are ignored.
    if (cosmetic || !(width > 0)) {
        result.setCosmetic(true);
        result.setWidth(1);
        result.setCapStyle(Qt::FlatCap);
        result.setJoinStyle(Qt::MiterJoin);
        return result;
    }
    result.setWidthF(width);
    // Bits 8–11 pick the end cap, round by default.
    switch (style & 0x0f00) {
    case 0x0100:
        result.setCapStyle(Qt::SquareCap);
        break;
    case 0x0200:
        result.setCapStyle(Qt::FlatCap);
        break;
    default:
        result.setCapStyle(Qt::RoundCap);
        break;
    }
    // Bits 12–15 pick the line join, round by default.
    switch (style & 0xf000) {
    case 0x1000:
        result.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        result.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        result.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return result;
}

QBrush brush(quint32 style, const QColor& colour, quint32 hatch)
{
    // Style 0 is solid and 2 is hatched, an unknown hatch falling back to solid; every other style
    // gives no brush.
    switch (style) {
    case 0:
        return QBrush(colour);
    case 2:
        switch (hatch) {
        case 0:
            return QBrush(colour, Qt::HorPattern);
        case 1:
            return QBrush(colour, Qt::VerPattern);
        case 2:
            return QBrush(colour, Qt::FDiagPattern);
        case 3:
            return QBrush(colour, Qt::BDiagPattern);
        case 4:
            return QBrush(colour, Qt::CrossPattern);
        case 5:
            return QBrush(colour, Qt::DiagCrossPattern);
        default:
            return QBrush(colour);
        }
    default:
        return QBrush(Qt::NoBrush);
    }
}

Qt::FillRule fillRule(quint32 polyFillMode)
{
    // Mode 2 is winding; every other value uses odd-even.
    return polyFillMode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
}

bool drawable(const QTransform& t)
{
    // Every matrix entry must be finite and at most 1e12 in magnitude, and the matrix must be
    // invertible.
    constexpr double kMaxScale = 1e12;
    const double values[] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(),
                             t.m23(), t.m31(), t.m32(), t.m33()};
    for (double v : values) {
        if (!std::isfinite(v) || std::abs(v) > kMaxScale)
            return false;
    }
    return t.isInvertible();
}

QFont font(const QString& face, int weight, bool italic, bool underline, bool strikeOut)
{
    // An empty face falls back to Arial, with a sans-serif hint for substitution.
    QFont result(face.isEmpty() ? QStringLiteral("Arial") : face);
    result.setStyleHint(QFont::SansSerif);
    // Weights of 0 or less mean normal; others are clamped into Qt's 1–1000 range.
    result.setWeight(weight <= 0 ? QFont::Normal : QFont::Weight(qBound(1, weight, 1000)));
    result.setItalic(italic);
    result.setUnderline(underline);
    result.setStrikeOut(strikeOut);
    return result;
}

double emHeight(const QFont& font, double logicalHeight)
{
    // A negative height is the em height itself, and zero means 12. A positive height is the cell
    // height, scaled by the ratio of pixel size to ascent plus descent measured at 100 pixels: a
    // 120-pixel cell turns a logical 24 into an em of 20.
    if (logicalHeight < 0)
        return -logicalHeight;
    if (logicalHeight == 0)
        return 12;
    QFont probe(font);
    probe.setPixelSize(100);
    const QFontMetricsF metrics(probe);
    const double cell = metrics.ascent() + metrics.descent();
    return cell > 0 ? logicalHeight * 100 / cell : logicalHeight;
}

void drawText(QPainter& painter, const QPointF& baseline, const QString& text)
{
    constexpr double kLargestCachedGlyph = 256;
    const QTransform t = painter.combinedTransform();
    // The font size in device pixels along each axis of the combined transform.
    const double em = painter.font().pixelSize() > 0 ? painter.font().pixelSize() : 12;
    const double across = em * std::hypot(t.m11(), t.m12());
    const double down = em * std::hypot(t.m21(), t.m22());
    // Non-finite or sub-half-pixel text is not drawn.
    if (!std::isfinite(across) || !std::isfinite(down) || std::max(across, down) < 0.5)
        return;
    // Moderate, nearly uniform sizes go through drawText; larger text, or text stretched more than
    // fourfold on one axis, is filled as an outline.
    if (std::max(across, down) <= kLargestCachedGlyph && across <= 4 * down && down <= 4 * across) {
        painter.drawText(baseline, text);
        return;
    }
    QPainterPath outline;
    outline.addText(baseline, painter.font(), text);
    // The outline is filled with the pen colour and not stroked.
    painter.fillPath(outline, painter.pen().color());
}

QPainter::CompositionMode mixMode(quint32 rop2)
{
    // Only these four ROP2 codes map to raster operations; every other code, copy-pen included,
    // draws with normal source-over.
    switch (rop2) {
    case 6:
        return QPainter::RasterOp_NotDestination;
    case 7:
        return QPainter::RasterOp_SourceXorDestination;
    case 9:
        return QPainter::RasterOp_SourceAndDestination;
    case 15:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace tfx::gdi
