/*
 * Turns the geometric metafile records into QPainterPaths and either paints them or, inside a path
 * bracket, appends them to m_path. Most members build a local path and pass it to shape; the forms
 * that continue from the current position extend m_path through startFigureIfNeeded, so joined
 * segments stay in one figure. Point arrays are bounds-checked through points and
 * ByteView::require before any read. Region data becomes rectangle paths, and combineClip folds
 * them into the state's clip using GDI's combine modes.
 */
#include "EmfPlayback.h"

#include "EmfRecordFields.h"
#include "GdiStyle.h"

#include <cmath>

namespace tfx::emf {

namespace {

// Above this many path elements a combined clip is replaced by its bounding rectangle, so repeated
// combines cannot grow it without limit.
constexpr int kMaxClipElements = 4096;
// Regions claiming more rectangles than this are reduced to their header's bounding rectangle; see
// regionPath.
constexpr int kMaxRegionRects = 2000;

} // namespace

void EmfPlayback::shape(const QPainterPath& path, bool stroke, bool fill)
{
    // Inside a bracket nothing is painted; the shape becomes its own figure, and marking it closed
    // makes the next joined segment open a fresh figure.
    if (m_inPath) {
        m_path.addPath(path);
        m_figureClosed = true;
        return;
    }
    if (drawWith(stroke, fill))
        m_painter.drawPath(path);
}

QList<QPointF> EmfPlayback::points(ByteView r, qint64 offset, qint64 count, bool sixteen) const
{
    const qint64 size = sixteen ? 4 : 8;
    // Dividing first keeps count * size from overflowing; a 40-byte record allows at most 10
    // sixteen-bit points.
    if (count < 0 || count > r.size() / size)
        throw InvalidPictureData("too many points");
    r.require(offset, count * size);
    QList<QPointF> result;
    result.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = offset + i * size;
        if (sixteen)
            result.append(QPointF(r.i16(at), r.i16(at + 2)));
        else
            result.append(QPointF(r.i32(at), r.i32(at + 4)));
    }
    return result;
}

void EmfPlayback::startFigureIfNeeded()
{
    // A new figure is needed after a closed one, on an empty path, or when the current position
    // differs from the path's end.
    if (m_figureClosed || m_path.elementCount() == 0 ||
        m_path.currentPosition() != m_state.position) {
        m_path.moveTo(m_state.position);
        m_figureClosed = false;
    }
}

void EmfPlayback::moveTo(QPointF point)
{
    m_state.position = point;
    // Outside a bracket only the position changes; inside, the move also opens a new figure in
    // m_path.
    if (m_inPath) {
        m_path.moveTo(point);
        m_figureClosed = false;
    }
}

void EmfPlayback::lineTo(QPointF point)
{
    if (m_inPath) {
        startFigureIfNeeded();
        m_path.lineTo(point);
    } else if (drawWith(true, false)) {
        m_painter.drawLine(m_state.position, point);
    }
    // The position advances even when drawWith declines to draw.
    m_state.position = point;
}

// POLYLINE, POLYBEZIER, POLYLINETO, POLYBEZIERTO and their 16-bit forms.
void EmfPlayback::polyline(ByteView r, bool sixteen, bool fromCurrent, bool bezier)
{
    // The point count sits after the 8-byte record header and the 16-byte bounds; the points
    // follow at 28.
    const qint64 count = r.u32(24);
    const QList<QPointF> pts = points(r, 28, count, sixteen);
    if (pts.isEmpty())
        return;
    QPainterPath path;
    qsizetype i = 0;
    // The To forms begin at the current position and use every point; the others start at the
    // first point, so segments begin with the second.
    if (fromCurrent) {
        path.moveTo(m_state.position);
    } else {
        path.moveTo(pts[0]);
        i = 1;
    }
    if (bezier) {
        // Each Bézier segment takes three points and a trailing group of one or two is dropped;
        // from the current position with 7 points, points 0–2 and 3–5 are used and point 6 is
        // ignored.
        for (; i + 2 < pts.size(); i += 3)
            path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
    } else {
        for (; i < pts.size(); ++i)
            path.lineTo(pts[i]);
    }
    if (m_inPath) {
        if (fromCurrent) {
            startFigureIfNeeded();
            m_state.position = path.currentPosition();
            // Element 0 is the local moveTo; the rest are copied onto m_path's open figure so they
            // join it, where addPath would start a new subpath. A curve element is followed by its
            // second control point and end point, copied together.
            for (int e = 1; e < path.elementCount(); ++e) {
                const QPainterPath::Element el = path.elementAt(e);
                if (el.type == QPainterPath::CurveToElement && e + 2 < path.elementCount()) {
                    m_path.cubicTo(el, path.elementAt(e + 1), path.elementAt(e + 2));
                    e += 2;
                } else {
                    m_path.lineTo(el);
                }
            }
        } else {
            m_path.addPath(path);
            m_figureClosed = false;
        }
        return;
    }
    if (fromCurrent)
        m_state.position = path.currentPosition();
    if (drawWith(true, false))
        m_painter.drawPath(path);
}

void EmfPlayback::polygon(ByteView r, bool sixteen)
{
    const qint64 count = r.u32(24);
    const QList<QPointF> pts = points(r, 28, count, sixteen);
    if (pts.size() < 2)
        return;
    QPainterPath path;
    path.setFillRule(gdi::fillRule(m_state.polyFillMode));
    path.addPolygon(QPolygonF(pts));
    path.closeSubpath();
    shape(path, true, true);
}

void EmfPlayback::polyPoly(ByteView r, bool sixteen, bool closed)
{
    const qint64 polys = r.u32(24);
    const qint64 total = r.u32(28);
    // Checked before multiplying so polys * 4 stays in range; the per-polygon counts start at 32
    // and the points follow them.
    if (polys > r.size() / 4)
        throw InvalidPictureData("too many polygons");
    r.require(32, polys * 4);
    const QList<QPointF> pts = points(r, 32 + polys * 4, total, sixteen);
    QPainterPath path;
    path.setFillRule(gdi::fillRule(m_state.polyFillMode));
    qint64 at = 0;
    for (qint64 p = 0; p < polys; ++p) {
        const qint64 n = r.u32(32 + p * 4);
        // Counts are checked against the points read, so pts[at + i] stays in range; counts 3 and
        // 4 with a total of 6 throw at the second polygon.
        if (n > total - at)
            throw InvalidPictureData("polygon counts exceed points");
        if (n > 0) {
            path.moveTo(pts[at]);
            for (qint64 i = 1; i < n; ++i)
                path.lineTo(pts[at + i]);
            if (closed)
                path.closeSubpath();
        }
        at += n;
    }
    // Polylines are stroked only; polygons are also filled.
    shape(path, true, closed);
}

void EmfPlayback::polyDraw(ByteView r, bool sixteen)
{
    const qint64 count = r.u32(24);
    const QList<QPointF> pts = points(r, 28, count, sixteen);
    // One type byte per point follows the point array.
    const qint64 typesAt = 28 + count * (sixteen ? 4 : 8);
    r.require(typesAt, count);
    QPainterPath path;
    // Drawing starts from the current position, so a leading LINETO joins it.
    path.moveTo(m_state.position);
    for (qint64 i = 0; i < count; ++i) {
        const quint8 kind = r.u8(typesAt + i);
        // The close flag is masked off to choose the segment kind and applied after the segment is
        // added.
        switch (kind & ~U_PT_CLOSEFIGURE) {
        case U_PT_MOVETO:
            path.moveTo(pts[i]);
            break;
        case U_PT_LINETO:
            path.lineTo(pts[i]);
            break;
        case U_PT_BEZIERTO:
            // A Bézier consumes this point and the next two, whose own type bytes are not read;
            // with fewer than two left, this point is skipped.
            if (i + 2 < count) {
                path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
                i += 2;
            }
            break;
        default:
            break;
        }
        if (kind & U_PT_CLOSEFIGURE)
            path.closeSubpath();
    }
    m_state.position = path.currentPosition();
    shape(path, true, false);
}

void EmfPlayback::arc(ByteView r, quint32 type)
{
    // A short record leaves the missing fields zero, which yields an empty box.
    const auto rec = fixedPart<U_EMRARC>(r);
    const QRectF box = rectOf(rec.rclBox);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const QPointF centre = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    // Angles are taken on the ellipse scaled to a unit circle, with y negated because device y
    // grows downward; in a 200×100 box centred at the origin, point (100, −50) gives atan2(1, 1) =
    // 45°.
    auto angleOf = [&](const U_POINTL& p) {
        return std::atan2(-(p.y - centre.y()) / ry, (p.x - centre.x()) / rx) * 180 / M_PI;
    };
    const double start = angleOf(rec.ptlStart);
    double sweep = angleOf(rec.ptlEnd) - start;
    // The sweep is brought into (0, 360], so equal start and end points draw the full ellipse.
    while (sweep <= 0)
        sweep += 360;
    // Clockwise direction turns the sweep into its negative counterpart; 90 becomes −270.
    if (m_state.clockwise)
        sweep -= 360;
    QPainterPath path;
    if (type == U_EMR_PIE) {
        path.moveTo(centre);
        path.arcTo(box, start, sweep);
        path.closeSubpath();
    } else if (type == U_EMR_ARCTO) {
        // probe only finds the arc's start point, so a straight line can join the current position
        // to it.
        QPainterPath probe;
        probe.arcMoveTo(box, start);
        if (m_inPath) {
            startFigureIfNeeded();
            m_path.lineTo(probe.currentPosition());
            m_path.arcTo(box, start, sweep);
            m_state.position = m_path.currentPosition();
            return;
        }
        path.moveTo(m_state.position);
        path.lineTo(probe.currentPosition());
        path.arcTo(box, start, sweep);
        m_state.position = path.currentPosition();
    } else {
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
        if (type == U_EMR_CHORD)
            path.closeSubpath();
    }
    // ARC and ARCTO are stroked only; CHORD and PIE are also filled.
    shape(path, true, type == U_EMR_CHORD || type == U_EMR_PIE);
}

void EmfPlayback::endPathDrawing(bool stroke, bool fill)
{
    // The fill mode in effect at the end of the bracket applies to the whole path.
    m_path.setFillRule(gdi::fillRule(m_state.polyFillMode));
    if (drawWith(stroke, fill))
        m_painter.drawPath(m_path);
    m_path = QPainterPath();
    m_inPath = false;
    m_figureClosed = true;
}

QPainterPath EmfPlayback::regionPath(ByteView r, qint64 offset, qint64 bytes) const
{
    const ByteView region = r.mid(offset, bytes);
    // Region data opens with a 32-byte header holding the rectangle count at 8 and the bounds at
    // 16, followed by 16-byte rectangles.
    const qint64 count = region.u32(8);
    QPainterPath path;
    // Too many rectangles, or more than the data can hold, fall back to the header's bounding
    // rectangle.
    if (count > kMaxRegionRects || count > (region.size() - 32) / 16) {
        path.addRect(
            QRectF(QPointF(region.i32(16), region.i32(20)), QPointF(region.i32(24), region.i32(28)))
                .normalized());
        return path;
    }
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = 32 + i * 16;
        path.addRect(QRectF(QPointF(region.i32(at), region.i32(at + 4)),
                            QPointF(region.i32(at + 8), region.i32(at + 12)))
                         .normalized());
    }
    // simplified merges the adjoining rectangles into one outline.
    return path.simplified();
}

void EmfPlayback::combineClip(const QPainterPath& device, quint32 mode)
{
    QPainterPath universe;
    // A huge rectangle stands for "no clip", so DIFF with no clip yields everything outside the
    // region.
    universe.addRect(QRectF(-1e9, -1e9, 2e9, 2e9));
    const QPainterPath current = m_state.clip ? *m_state.clip : universe;
    QPainterPath result;
    switch (mode) {
    case U_RGN_AND:
        result = current.intersected(device);
        break;
    case U_RGN_OR:
        result = current.united(device);
        break;
    case U_RGN_XOR:
        // XOR is the symmetric difference of the two areas.
        result = current.subtracted(device).united(device.subtracted(current));
        break;
    case U_RGN_DIFF:
        result = current.subtracted(device);
        break;
    case U_RGN_COPY:
        result = device;
        break;
    default:
        // An unknown mode leaves the clip unchanged.
        return;
    }
    if (result.elementCount() > kMaxClipElements) {
        QPainterPath bounds;
        bounds.addRect(result.boundingRect());
        result = bounds;
    }
    m_state.clip = result;
    m_clipDirty = true;
}

void EmfPlayback::fillRegion(const QPainterPath& device, const QBrush& brush)
{
    // The region path is already in device coordinates, hence prepare(false).
    if (!prepare(false))
        return;
    m_painter.fillPath(device, brush);
}

} // namespace tfx::emf
