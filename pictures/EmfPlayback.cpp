/*
 * Plays the records of an enhanced metafile onto a QPainter inside a target rectangle. The
 * constructor maps the header's frame onto the target as m_deviceToTarget. play frames the records
 * and hands each one to record, which updates m_state (mapping, colours, modes, clip, saved
 * states), changes the object table, or draws. Drawing goes through prepare, which composes
 * logical-to-device, device-to-target and the painter's starting transform m_base, and reapplies
 * the clip when m_clipDirty is set. A record that raises is skipped, so one bad record does not
 * stop the picture.
 */
#include "EmfPlayback.h"

#include "EmfRecordFields.h"
#include "Exception.h"
#include "GdiStyle.h"

#include <cmath>

namespace tfx::emf {

namespace {

// Caps the save stack so that repeated saves cannot grow it without bound.
constexpr int kMaxSavedStates = 4096;
// Largest width in target units that currentPen lets a geometric pen reach.
constexpr double kMaxDevicePenWidth = 100000;

} // namespace

EmfPlayback::EmfPlayback(const EmfHeader& header, QPainter& painter, const QRectF& target)
    : m_header(header), m_painter(painter), m_base(painter.transform()), m_target(target),
      m_objects(size_t(qMax(header.handles, 1)))
{
    // The frame is in hundredths of a millimetre, so pixels per millimetre divided by 100 converts
    // it to reference pixels. At 3.78 pixels per millimetre, a frame right of 2540 becomes 96.
    const double sx = header.pixelsPerMm.width() / 100.0;
    const double sy = header.pixelsPerMm.height() / 100.0;
    QRectF frame(QPointF(header.frame.left() * sx, header.frame.top() * sy),
                 QPointF(header.frame.right() * sx, header.frame.bottom() * sy));
    frame = frame.normalized();
    // An empty frame falls back to the inclusive bounds, widened by one pixel, so bounds 0 to 99
    // give a width of 100.
    if (frame.width() <= 0 || frame.height() <= 0)
        frame = QRectF(QPointF(header.bounds.left(), header.bounds.top()),
                       QPointF(header.bounds.right() + 1.0, header.bounds.bottom() + 1.0))
                    .normalized();
    if (frame.width() <= 0 || frame.height() <= 0 || target.isEmpty()) {
        m_usable = false;
        return;
    }
    // Moves the frame's corner to the origin, scales the frame to the target's size and moves it
    // to the target's corner, so the whole frame fills the target.
    m_deviceToTarget =
        QTransform::fromTranslate(-frame.left(), -frame.top()) *
        QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height()) *
        QTransform::fromTranslate(target.left(), target.top());
    // When gdi::drawable rejects the mapping, play draws nothing.
    m_usable = gdi::drawable(m_deviceToTarget);
}

void EmfPlayback::play(ByteView data)
{
    if (!m_usable)
        return;
    // save and restore bracket playback, so the painter's transform, clip and modes are handed
    // back as they were.
    m_painter.save();
    EmfFile::Records records(data, m_header.bytes);
    quint32 type = 0;
    ByteView r;
    try {
        // A framing error from Records ends playback at the outer catch. Errors inside one record
        // are caught per record and playback moves on. Either way the painter is restored.
        while (records.next(type, r)) {
            if (type == U_EMR_EOF)
                break;
            try {
                record(type, r);
            } catch (const InvalidPictureData&) {
                // A record that does not hold what it claims draws nothing.
            } catch (const EInvalidGraphic&) {
            }
        }
    } catch (const InvalidPictureData&) {
    }
    m_painter.restore();
}

// Builds the window-to-viewport mapping: subtract the window origin, scale, then add the viewport
// origin. Metric and English modes scale by the reference resolution and flip y so it grows
// upward. In MM_LOMETRIC one unit is 0.1 mm, which is 0.378 pixels at 3.78 pixels per millimetre.
QTransform EmfPlayback::pageTransform() const
{
    const State& s = m_state;
    double sx = 1;
    double sy = 1;
    const double pxPerMmX = m_header.pixelsPerMm.width();
    const double pxPerMmY = m_header.pixelsPerMm.height();
    switch (s.mapMode) {
    case U_MM_LOMETRIC:
        sx = pxPerMmX * 0.1;
        sy = -pxPerMmY * 0.1;
        break;
    case U_MM_HIMETRIC:
        sx = pxPerMmX * 0.01;
        sy = -pxPerMmY * 0.01;
        break;
    case U_MM_LOENGLISH:
        sx = pxPerMmX * 0.254;
        sy = -pxPerMmY * 0.254;
        break;
    case U_MM_HIENGLISH:
        sx = pxPerMmX * 0.0254;
        sy = -pxPerMmY * 0.0254;
        break;
    case U_MM_TWIPS:
        sx = pxPerMmX * 25.4 / 1440;
        sy = -pxPerMmY * 25.4 / 1440;
        break;
    case U_MM_ISOTROPIC:
    case U_MM_ANISOTROPIC:
        // A zero window extent would divide by zero, so that axis keeps a scale of 1.
        sx = s.windowExt.width() != 0 ? s.viewportExt.width() / s.windowExt.width() : 1;
        sy = s.windowExt.height() != 0 ? s.viewportExt.height() / s.windowExt.height() : 1;
        // Isotropic mode uses the smaller magnitude on both axes and keeps each sign: scales 2 and
        // -3 become 2 and -2.
        if (s.mapMode == U_MM_ISOTROPIC) {
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    // MM_TEXT maps one logical unit to one reference pixel.
    default:
        break;
    }
    return QTransform::fromTranslate(-s.windowOrg.x(), -s.windowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(s.viewportOrg.x(), s.viewportOrg.y());
}

double EmfPlayback::deviceScale() const
{
    const QTransform t = logicalToDevice() * m_deviceToTarget;
    // The square root of the determinant's magnitude is the mean linear scale: a scale of 2 across
    // and 8 down gives 4.
    return std::sqrt(std::abs(t.determinant()));
}

void EmfPlayback::applyClip()
{
    // The target rectangle is a clip in the painter's base coordinates, so drawing never leaves
    // it. The metafile's own clip, kept in reference pixels, is intersected under the
    // device-to-target mapping.
    m_painter.setTransform(m_base);
    m_painter.setClipRect(m_target, Qt::ReplaceClip);
    if (m_state.clip) {
        m_painter.setTransform(m_deviceToTarget * m_base);
        m_painter.setClipPath(*m_state.clip, Qt::IntersectClip);
    }
    m_clipDirty = false;
}

// Sets the painter up for drawing in logical (or device) coordinates; false when the current
// transformation cannot be drawn with.
bool EmfPlayback::prepare(bool useLogical)
{
    if (m_clipDirty)
        applyClip();
    // Every call rebuilds the transform and modes, because applyClip changes the transform and
    // drawBitmap and patternBlt change the composition mode.
    const QTransform t =
        useLogical ? logicalToDevice() * m_deviceToTarget * m_base : m_deviceToTarget * m_base;
    if (!gdi::drawable(t))
        return false;
    m_painter.setTransform(t);
    m_painter.setCompositionMode(gdi::mixMode(m_state.rop2));
    m_painter.setBackgroundMode(m_state.backgroundMode == U_OPAQUE ? Qt::OpaqueMode
                                                                   : Qt::TransparentMode);
    m_painter.setBackground(gdi::colour(m_state.backgroundColour));
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    return true;
}

QPen EmfPlayback::currentPen() const
{
    const Pen& p = m_state.pen;
    QColor colour = gdi::colour(p.colour);
    // The black and white mixes ignore the pen colour.
    if (m_state.rop2 == U_R2_BLACK)
        colour = Qt::black;
    else if (m_state.rop2 == U_R2_WHITE)
        colour = Qt::white;
    double width = p.width;
    const double scale = deviceScale();
    // Only geometric pens are capped. At a scale of 10, a width of 50000 would be 500000 target
    // units, so it becomes 10000.
    if (!p.cosmetic && scale > 0 && width * scale > kMaxDevicePenWidth)
        width = kMaxDevicePenWidth / scale;
    return gdi::pen(p.style, width, colour, p.cosmetic);
}

bool EmfPlayback::drawWith(bool stroke, bool fill)
{
    // The no-op mix draws nothing; the false return tells the caller to skip its drawing.
    if (m_state.rop2 == U_R2_NOP || !prepare(true))
        return false;
    m_painter.setPen(stroke ? currentPen() : QPen(Qt::NoPen));
    QBrush brush = fill ? m_state.brush.brush : QBrush(Qt::NoBrush);
    // With the black mix, the fill is black whatever brush is selected.
    if (fill && m_state.rop2 == U_R2_BLACK)
        brush = QBrush(Qt::black);
    m_painter.setBrush(brush);
    return true;
}

void EmfPlayback::record(quint32 type, ByteView r)
{
    State& s = m_state;
    switch (type) {
    case U_EMR_POLYBEZIER:
        polyline(r, false, false, true);
        break;
    case U_EMR_POLYGON:
        polygon(r, false);
        break;
    case U_EMR_POLYLINE:
        polyline(r, false, false, false);
        break;
    case U_EMR_POLYBEZIERTO:
        polyline(r, false, true, true);
        break;
    case U_EMR_POLYLINETO:
        polyline(r, false, true, false);
        break;
    case U_EMR_POLYPOLYLINE:
        polyPoly(r, false, false);
        break;
    case U_EMR_POLYPOLYGON:
        polyPoly(r, false, true);
        break;
    case U_EMR_POLYBEZIER16:
        polyline(r, true, false, true);
        break;
    case U_EMR_POLYGON16:
        polygon(r, true);
        break;
    case U_EMR_POLYLINE16:
        polyline(r, true, false, false);
        break;
    case U_EMR_POLYBEZIERTO16:
        polyline(r, true, true, true);
        break;
    case U_EMR_POLYLINETO16:
        polyline(r, true, true, false);
        break;
    case U_EMR_POLYPOLYLINE16:
        polyPoly(r, true, false);
        break;
    case U_EMR_POLYPOLYGON16:
        polyPoly(r, true, true);
        break;
    case U_EMR_POLYDRAW:
        polyDraw(r, false);
        break;
    case U_EMR_POLYDRAW16:
        polyDraw(r, true);
        break;

    case U_EMR_SETWINDOWEXTEX:
        // Extents may be zero or negative. pageTransform guards the zero case, and a negative
        // extent flips that axis.
        s.windowExt = QSizeF(r.i32(8), r.i32(12));
        break;
    case U_EMR_SETWINDOWORGEX:
        s.windowOrg = QPointF(r.i32(8), r.i32(12));
        break;
    case U_EMR_SETVIEWPORTEXTEX:
        s.viewportExt = QSizeF(r.i32(8), r.i32(12));
        break;
    case U_EMR_SETVIEWPORTORGEX:
        s.viewportOrg = QPointF(r.i32(8), r.i32(12));
        break;
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX: {
        // Both scale records share one layout. A zero denominator leaves the extent unchanged;
        // otherwise a width of 100 scaled by 3/2 becomes 150.
        const auto rec = fixedPart<U_EMRSCALEVIEWPORTEXTEX>(r);
        if (rec.xDenom == 0 || rec.yDenom == 0)
            break;
        QSizeF& ext = type == U_EMR_SCALEVIEWPORTEXTEX ? s.viewportExt : s.windowExt;
        ext = QSizeF(ext.width() * rec.xNum / rec.xDenom, ext.height() * rec.yNum / rec.yDenom);
        break;
    }
    case U_EMR_SETMAPMODE:
        // Modes outside the range MM_TEXT to MM_ANISOTROPIC are ignored, and the current mode
        // stays.
        if (r.u32(8) >= U_MM_TEXT && r.u32(8) <= U_MM_ANISOTROPIC)
            s.mapMode = r.u32(8);
        break;
    case U_EMR_SETWORLDTRANSFORM: {
        const auto x = fixedPart<U_EMRSETWORLDTRANSFORM>(r).xform;
        s.world = QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
        break;
    }
    case U_EMR_MODIFYWORLDTRANSFORM: {
        const auto rec = fixedPart<U_EMRMODIFYWORLDTRANSFORM>(r);
        const auto& x = rec.xform;
        const QTransform t(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
        // In Qt's row-vector order, t * world applies t before the world transform, so left
        // multiplication puts the new transform first.
        switch (rec.iMode) {
        case U_MWT_IDENTITY:
            s.world = QTransform();
            break;
        case U_MWT_LEFTMULTIPLY:
            s.world = t * s.world;
            break;
        case U_MWT_RIGHTMULTIPLY:
            s.world = s.world * t;
            break;
        case 4:
            s.world = t;
            break;
        default:
            break;
        }
        break;
    }

    case U_EMR_SETBKMODE:
        s.backgroundMode = r.u32(8);
        break;
    case U_EMR_SETPOLYFILLMODE:
        s.polyFillMode = r.u32(8);
        break;
    case U_EMR_SETROP2:
        s.rop2 = r.u32(8);
        break;
    case U_EMR_SETTEXTALIGN:
        s.textAlign = r.u32(8);
        break;
    case U_EMR_SETTEXTCOLOR:
        s.textColour = r.u32(8);
        break;
    case U_EMR_SETBKCOLOR:
        s.backgroundColour = r.u32(8);
        break;
    case U_EMR_SETARCDIRECTION:
        s.clockwise = r.u32(8) == U_AD_CLOCKWISE;
        break;

    case U_EMR_SAVEDC:
        // Saves beyond kMaxSavedStates are not kept.
        if (m_saved.size() < size_t(kMaxSavedStates))
            m_saved.push_back(s);
        break;
    case U_EMR_RESTOREDC: {
        const qint32 relative = r.i32(8);
        // A negative value counts back from the latest save, and a positive one is an absolute
        // level counted from 1. With three saved states, -1 restores the third and leaves two,
        // while 1 restores the first and leaves none. Levels out of range are ignored.
        const qint64 level =
            relative < 0 ? qint64(m_saved.size()) + relative : qint64(relative) - 1;
        if (level < 0 || level >= qint64(m_saved.size()))
            break;
        s = m_saved[size_t(level)];
        m_saved.resize(size_t(level));
        // The restored state may carry a different clip, so the clip is reapplied before the next
        // drawing.
        m_clipDirty = true;
        break;
    }

    case U_EMR_CREATEPEN:
        createPen(r, false);
        break;
    case U_EMR_EXTCREATEPEN:
        createPen(r, true);
        break;
    case U_EMR_CREATEBRUSHINDIRECT:
        createBrush(r);
        break;
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
        createPatternBrush(r, false);
        break;
    case U_EMR_CREATEMONOBRUSH:
        createPatternBrush(r, true);
        break;
    case U_EMR_EXTCREATEFONTINDIRECTW:
        createFont(r);
        break;
    case U_EMR_SELECTOBJECT:
        selectObject(r.u32(8));
        break;
    case U_EMR_DELETEOBJECT:
        deleteObject(r.u32(8));
        break;

    case U_EMR_MOVETOEX:
        moveTo(QPointF(r.i32(8), r.i32(12)));
        break;
    case U_EMR_LINETO:
        lineTo(QPointF(r.i32(8), r.i32(12)));
        break;
    case U_EMR_SETPIXELV: {
        // The pixel is placed in device coordinates and drawn after prepare(false). It therefore
        // stays one reference pixel in size however the logical units scale.
        const QPointF device = logicalToDevice().map(QPointF(r.i32(8), r.i32(12)));
        if (prepare(false))
            m_painter.fillRect(QRectF(device.x(), device.y(), 1, 1), gdi::colour(r.u32(16)));
        break;
    }
    case U_EMR_RECTANGLE: {
        QPainterPath path;
        path.addRect(rectOf(fixedPart<U_EMRRECTANGLE>(r).rclBox));
        shape(path, true, true);
        break;
    }
    case U_EMR_ROUNDRECT: {
        const auto rec = fixedPart<U_EMRROUNDRECT>(r);
        QPainterPath path;
        // The corner size is halved to give the radii of the rounded corners.
        path.addRoundedRect(rectOf(rec.rclBox), std::abs(double(rec.szlCorner.cx)) / 2,
                            std::abs(double(rec.szlCorner.cy)) / 2);
        shape(path, true, true);
        break;
    }
    case U_EMR_ELLIPSE: {
        QPainterPath path;
        path.addEllipse(rectOf(fixedPart<U_EMRELLIPSE>(r).rclBox));
        shape(path, true, true);
        break;
    }
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO:
        arc(r, type);
        break;

    case U_EMR_BEGINPATH:
        m_path = QPainterPath();
        m_inPath = true;
        // m_figureClosed is set so that the new path begins with no open figure.
        m_figureClosed = true;
        break;
    case U_EMR_ENDPATH:
        m_inPath = false;
        break;
    case U_EMR_ABORTPATH:
        m_path = QPainterPath();
        m_inPath = false;
        break;
    case U_EMR_CLOSEFIGURE:
        m_path.closeSubpath();
        m_figureClosed = true;
        break;
    case U_EMR_FILLPATH:
        endPathDrawing(false, true);
        break;
    case U_EMR_STROKEPATH:
        endPathDrawing(true, false);
        break;
    case U_EMR_STROKEANDFILLPATH:
        endPathDrawing(true, true);
        break;
    case U_EMR_SELECTCLIPPATH: {
        const QTransform toDevice = logicalToDevice();
        if (gdi::drawable(toDevice)) {
            // The path takes the current fill mode and is mapped to device pixels, the space the
            // clip is kept in. The path is used up even when the mapping cannot be drawn with.
            QPainterPath path = m_path;
            path.setFillRule(gdi::fillRule(s.polyFillMode));
            combineClip(toDevice.map(path), r.u32(8));
        }
        m_path = QPainterPath();
        m_inPath = false;
        break;
    }

    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_EXCLUDECLIPRECT: {
        const QTransform toDevice = logicalToDevice();
        if (!gdi::drawable(toDevice))
            break;
        QPainterPath rect;
        rect.addRect(rectOf(fixedPart<U_EMRINTERSECTCLIPRECT>(r).rclClip));
        // Both records share one layout; excluding takes the rectangle away from the current clip.
        combineClip(toDevice.map(rect), type == U_EMR_INTERSECTCLIPRECT ? U_RGN_AND : U_RGN_DIFF);
        break;
    }
    case U_EMR_OFFSETCLIPRGN:
        if (s.clip) {
            const QTransform toDevice = logicalToDevice();
            // Taking the difference of two mapped points scales the offset to device pixels
            // without the translation. With a scale of 2, an offset of 5 moves the clip 10 pixels.
            const QPointF delta =
                toDevice.map(QPointF(r.i32(8), r.i32(12))) - toDevice.map(QPointF());
            if (std::isfinite(delta.x()) && std::isfinite(delta.y())) {
                s.clip->translate(delta);
                m_clipDirty = true;
            }
        }
        break;
    case U_EMR_EXTSELECTCLIPRGN: {
        const qint64 bytes = r.u32(8);
        const quint32 mode = r.u32(12);
        // An empty region in copy mode removes the clip; with any other mode it changes nothing.
        if (bytes == 0) {
            if (mode == U_RGN_COPY) {
                s.clip.reset();
                m_clipDirty = true;
            }
            break;
        }
        combineClip(regionPath(r, 16, bytes), mode);
        break;
    }
    case U_EMR_FILLRGN: {
        const qint64 bytes = r.u32(24);
        const Object* brush = object(r.u32(28));
        // The region is filled only when the named slot holds a brush. A pen, a font, an empty
        // slot or a bad index draws nothing.
        if (const auto* b = brush ? std::get_if<Brush>(brush) : nullptr)
            fillRegion(regionPath(r, 32, bytes), b->brush);
        break;
    }
    case U_EMR_PAINTRGN:
        // Painting uses the brush selected in the state.
        fillRegion(regionPath(r, 28, r.u32(24)), s.brush.brush);
        break;

    case U_EMR_EXTTEXTOUTW:
        text(r, true);
        break;
    case U_EMR_EXTTEXTOUTA:
        text(r, false);
        break;

    case U_EMR_BITBLT:
        bitBlt(r, false);
        break;
    case U_EMR_STRETCHBLT:
        bitBlt(r, true);
        break;
    case U_EMR_STRETCHDIBITS:
        stretchDiBits(r);
        break;
    case U_EMR_SETDIBITSTODEVICE:
        setDiBitsToDevice(r);
        break;
    case U_EMR_ALPHABLEND:
        alphaBlend(r);
        break;
    default:
        break;
    }
}

} // namespace tfx::emf
