/*
 * Plays Windows metafiles through libwmf into a QPainter. scan checks the header, opens a Session
 * over the playable bytes with a Device that has no painter, and works out the extent and the
 * display size at 96 dots per inch. play opens a second Session whose Device carries the painter
 * and target; libwmf then calls the callbacks that setUpDevice installs. Each callback maps
 * coordinates through toTarget, sets pen, brush, mix mode and clip through prepare, and swallows
 * exceptions via guarded. Device holds the state the callbacks share.
 */
#include "WmfFile.h"

#include "BitmapAllowance.h"
#include "DibDecoder.h"
#include "Exception.h"
#include "FontCharset.h"
#include "GdiStyle.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>

// libwmf's headers define short macros (U16, OPAQUE, TA_LEFT ...); they come last.
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

namespace tfx {

namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr int kMmIsotropic = 7;
constexpr int kMmAnisotropic = 8;

// What the device layer draws with; libwmf hands it back as API->device_data.
struct Device
{
    // Null during scan, so prepare refuses every shape and only measuring takes place.
    QPainter* painter = nullptr;
    const WmfSetup* setup = nullptr;
    QRectF frameTarget; // where the frame goes, in the painter's coordinates
    // The painter's transform when play starts. applyClip resets the painter to identity, so
    // toTarget composes this transform back in each time.
    QTransform painterTransform;
    std::optional<QTransform> drawingToTarget; // set when the drawing's extent is the frame
    QRectF target;                             // the frame in the painter's device coordinates
    std::optional<QRegion> clip;               // in the painter's device pixels
    // While set, prepare reapplies the clip before the next shape.
    bool clipDirty = true;
    // bmpRead charges each embedded bitmap's pixels to this; a bitmap it refuses is left
    // undecoded.
    BitmapAllowance allowance;
    QHash<QString, double> widths; // string widths of a 1-pixel font, by font and text
    // A deque because push_back leaves existing elements in place, so the pointer stored in each
    // font's user_data stays valid.
    std::deque<QString> faces;     // face names of the fonts created, which point at theirs
};

Device* deviceOf(wmfAPI* api)
{
    return static_cast<Device*>(api->device_data);
}

// libwmf's coordinates under this DC to the painter's. A point of libwmf is the logical point
// less the window origin, times its unit size: divided by that it is back in the window,
// whose extent goes onto the target. A placeable metafile's window starts as its header's
// bounding box.
std::optional<QTransform> toTarget(const Device& d, const wmfDC* dc)
{
    // The fixed mapping for drawings whose extent fills the frame, used for every DC; it is still
    // refused when gdi::drawable rejects it.
    if (d.drawingToTarget)
        return gdi::drawable(*d.drawingToTarget) ? d.drawingToTarget : std::nullopt;
    if (!dc)
        return std::nullopt;
    // libwmf's unit size: the DC's, which for the fixed mapping modes turns negative with the
    // window extent.
    const bool scaled = dc->map_mode == kMmIsotropic || dc->map_mode == kMmAnisotropic;
    const double unitWidth = !scaled && dc->Window.width < 0 ? -dc->pixel_width : dc->pixel_width;
    const double unitHeight =
        !scaled && dc->Window.height < 0 ? -dc->pixel_height : dc->pixel_height;
    // A zero unit would divide by zero in the scale below.
    if (unitWidth == 0 || unitHeight == 0)
        return std::nullopt;
    const WmfSetup& setup = *d.setup;
    const QPointF dcOrigin(dc->Window.Ox, dc->Window.Oy);
    // A placeable file whose records have not set the window origin or extent (as WmfSetup's flags
    // report) uses the header's bounding box in its place.
    const QPointF origin =
        setup.placeable && !setup.windowOrgSet ? setup.bounds.topLeft() : dcOrigin;
    const QSizeF extent = setup.placeable && !setup.windowExtSet
                              ? setup.bounds.size()
                              : QSizeF(dc->Window.width, dc->Window.height);
    if (extent.width() == 0 || extent.height() == 0)
        return std::nullopt;
    const QRectF& t = d.frameTarget;
    // Applied left to right to each point: undo the unit size, shift from the DC's origin to the
    // chosen origin, scale the window extent onto the frame, move to the frame's corner, then
    // apply the painter's transform. Example: unit 1, origin 0, extent 1000 x 500, frame 200 x 100
    // at (10,10); point (500,250) maps to (110,60).
    const QTransform result =
        QTransform::fromScale(1 / unitWidth, 1 / unitHeight) *
        QTransform::fromTranslate(dcOrigin.x() - origin.x(), dcOrigin.y() - origin.y()) *
        QTransform::fromScale(t.width() / extent.width(), t.height() / extent.height()) *
        QTransform::fromTranslate(t.left(), t.top()) * d.painterTransform;
    if (!gdi::drawable(result))
        return std::nullopt;
    return result;
}

QColor colourOf(const wmfRGB& rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

QPointF pointOf(const wmfD_Coord& c)
{
    return QPointF(c.x, c.y);
}

// Text of the font's character set.
QString textOf(const wmfFont* font, const char* text)
{
    // Falls back to character set 1 when no font is selected.
    return fontcharset::decode(text, qsizetype(std::strlen(text)), font ? font->lfCharSet : 1);
}

// The name kept when the font was created (see mapFont), else libwmf's own.
QString faceOf(const wmfFont* font)
{
    // user_data points into Device::faces, set by mapFont, and stays valid after libwmf frees its
    // own copy of the name.
    if (font && font->user_data)
        return *static_cast<const QString*>(font->user_data);
    return font && font->lfFaceName ? textOf(font, font->lfFaceName) : QString();
}

QFont fontOf(const wmfFont* font)
{
    // With no font selected, text uses the default face at weight 400 with no styles.
    if (!font)
        return gdi::font(QString(), 400, false, false, false);
    return gdi::font(faceOf(font), font->lfWeight, font->lfItalic != 0, font->lfUnderline != 0,
                     font->lfStrikeOut != 0);
}

void applyClip(Device& d)
{
    QPainter& p = *d.painter;
    // The clip is held in device pixels, so it is set under the identity transform; prepare sets
    // the drawing transform right after this.
    p.setTransform(QTransform());
    // The clip region lies within the target already.
    if (d.clip)
        p.setClipRegion(*d.clip, Qt::ReplaceClip);
    else
        p.setClipRect(d.target, Qt::ReplaceClip);
    d.clipDirty = false;
}

// Prepares the painter for a shape with the DC's pen and brush; false when nothing would show.
bool prepare(Device& d, const wmfDC* dc, bool stroke, bool fill)
{
    if (!d.painter || !dc)
        return false;
    // R2_NOP leaves the destination unchanged, so the shape is skipped entirely.
    if (dc->ROPmode == R2_NOP)
        return false;
    const std::optional<QTransform> transform = toTarget(d, dc);
    if (!transform)
        return false;
    // Applying the clip resets the transform, so it must come before the transform is set below.
    if (d.clipDirty)
        applyClip(d);
    QPainter& p = *d.painter;
    p.setTransform(*transform);
    p.setCompositionMode(gdi::mixMode(dc->ROPmode));
    p.setBackgroundMode(dc->bgmode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(colourOf(dc->bgcolor));
    QPen pen(Qt::NoPen);
    if (stroke && dc->pen) {
        QColor colour = colourOf(dc->pen->lopnColor);
        // R2_BLACK and R2_WHITE paint in a fixed colour whatever the pen's colour is.
        if (dc->ROPmode == R2_BLACK)
            colour = Qt::black;
        else if (dc->ROPmode == R2_WHITE)
            colour = Qt::white;
        // A negative width is made positive, and the width is capped at one million.
        const double width = std::min(std::abs(dc->pen->width), 1e6);
        pen = gdi::pen(dc->pen->lopnStyle, width, colour, false);
    }
    p.setPen(pen);
    QBrush brush(Qt::NoBrush);
    if (fill && dc->brush) {
        const wmfBrush* b = dc->brush;
        // A pattern brush that bmpRead decoded tiles that image; any other brush is built from its
        // style, colour and hatch.
        if ((b->lbStyle == BS_DIBPATTERN || b->lbStyle == BS_DIBPATTERNPT) && b->bmp.data)
            brush = QBrush(*static_cast<const QImage*>(b->bmp.data));
        else
            brush = gdi::brush(b->lbStyle, colourOf(b->lbColor), b->lbHatch);
    }
    p.setBrush(brush);
    return true;
}

QPainterPath polygonPath(const wmfD_Coord* pt, unsigned count, bool close)
{
    QPainterPath path;
    // A null or empty point list gives an empty path, which draws nothing.
    if (!pt || count == 0)
        return path;
    path.moveTo(pointOf(pt[0]));
    for (unsigned i = 1; i < count; ++i)
        path.lineTo(pointOf(pt[i]));
    if (close)
        path.closeSubpath();
    return path;
}

// Every callback below is called from C: nothing may leave it as an exception.
template <typename F> void guarded(F&& f)
{
    // Any exception, including a failed allocation, ends the callback silently; the callback just
    // returns.
    try {
        f();
    } catch (...) {
    }
}

void drawLine(wmfAPI* api, wmfDrawLine_t* line)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (prepare(d, line->dc, true, false))
            d.painter->drawLine(pointOf(line->from), pointOf(line->to));
    });
}

void polyLine(wmfAPI* api, wmfPolyLine_t* poly)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (prepare(d, poly->dc, true, false))
            d.painter->drawPath(polygonPath(poly->pt, poly->count, false));
    });
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* poly)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (!prepare(d, poly->dc, true, true))
            return;
        QPainterPath path = polygonPath(poly->pt, poly->count, true);
        path.setFillRule(gdi::fillRule(poly->dc->polyfillmode));
        d.painter->drawPath(path);
    });
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* poly)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        // Checked before prepare, so a polypolygon with missing arrays never touches the painter.
        if (!poly->pt || !poly->count || !prepare(d, poly->dc, true, true))
            return;
        QPainterPath path;
        path.setFillRule(gdi::fillRule(poly->dc->polyfillmode));
        // All polygons go into one path, so the fill rule decides their overlaps: under odd-even
        // fill an overlap becomes a hole.
        for (unsigned i = 0; i < poly->npoly; ++i)
            path.addPath(polygonPath(poly->pt[i], poly->count[i], true));
        d.painter->drawPath(path);
    });
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* rect)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (!prepare(d, rect->dc, true, true))
            return;
        const QRectF box = QRectF(pointOf(rect->TL), pointOf(rect->BR)).normalized();
        // A positive corner width or height makes the rectangle rounded, with radii half the
        // corner ellipse's size.
        if (rect->width > 0 || rect->height > 0)
            d.painter->drawRoundedRect(box, std::abs(rect->width) / 2, std::abs(rect->height) / 2);
        else
            d.painter->drawRect(box);
    });
}

void drawEllipse(wmfAPI* api, wmfDrawArc_t* arc)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (prepare(d, arc->dc, true, true))
            d.painter->drawEllipse(QRectF(pointOf(arc->TL), pointOf(arc->BR)).normalized());
    });
}

// Arcs, chords and pies: start and end are relative to the ellipse's centre.
void drawArcShape(wmfAPI* api, wmfDrawArc_t* arc, int kind)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        const QRectF box = QRectF(pointOf(arc->TL), pointOf(arc->BR)).normalized();
        // Only kind 0 (arc) is left unfilled; chords and pies take the brush. An empty box draws
        // nothing.
        if (box.width() <= 0 || box.height() <= 0 || !prepare(d, arc->dc, true, kind != 0))
            return;
        const double rx = box.width() / 2;
        const double ry = box.height() / 2;
        auto angle = [&](const wmfD_Coord& c) {
            // The start and end points are divided by the radii before atan2, so the angles follow
            // the ellipse, not a circle. y is negated because Qt counts angles anticlockwise while
            // y runs downwards.
            return std::atan2(-c.y / ry, c.x / rx) * 180 / M_PI;
        };
        const double start = angle(arc->start);
        double sweep = angle(arc->end) - start;
        // The sweep always runs anticlockwise and is never zero; equal start and end points give a
        // full 360 degrees. Example: start 90 and end 0 give -90, which becomes 270.
        while (sweep <= 0)
            sweep += 360;
        QPainterPath path;
        // Kind 2 (pie) goes from the centre out along the arc and back to the centre; kind 1
        // (chord) closes the arc with a straight line.
        if (kind == 2) {
            path.moveTo(box.center());
            path.arcTo(box, start, sweep);
            path.closeSubpath();
        } else {
            path.arcMoveTo(box, start);
            path.arcTo(box, start, sweep);
            if (kind == 1)
                path.closeSubpath();
        }
        d.painter->drawPath(path);
    });
}

void drawArc(wmfAPI* api, wmfDrawArc_t* arc)
{
    drawArcShape(api, arc, 0);
}

void drawChord(wmfAPI* api, wmfDrawArc_t* arc)
{
    drawArcShape(api, arc, 1);
}

void drawPie(wmfAPI* api, wmfDrawArc_t* arc)
{
    drawArcShape(api, arc, 2);
}

void drawPixel(wmfAPI* api, wmfDrawPixel_t* pixel)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (prepare(d, pixel->dc, false, false)) {
            // A pixel is filled as a rectangle pixel_width by pixel_height in libwmf's units, in
            // its own colour, ignoring pen and brush.
            d.painter->fillRect(
                QRectF(pixel->pt.x, pixel->pt.y, pixel->pixel_width, pixel->pixel_height),
                colourOf(pixel->color));
        }
    });
}

void ropDraw(wmfAPI* api, wmfROP_Draw_t* rop)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (!prepare(d, rop->dc, false, true))
            return;
        const QRectF box = QRectF(pointOf(rop->TL), pointOf(rop->BR)).normalized();
        // Only these three raster operations, which need no source, are drawn; any other is
        // skipped.
        switch (rop->ROP) {
        case PATCOPY:
            d.painter->fillRect(box, d.painter->brush());
            break;
        case BLACKNESS:
            d.painter->fillRect(box, Qt::black);
            break;
        case WHITENESS:
            d.painter->fillRect(box, Qt::white);
            break;
        default:
            break;
        }
    });
}

void bmpRead(wmfAPI* api, wmfBMP_Read_t* read)
{
    // Cleared before the guard, so a failed read leaves libwmf holding no bitmap.
    read->bmp.data = nullptr;
    guarded([&] {
        Device& d = *deviceOf(api);
        if (!read->buffer || read->length <= 0)
            return;
        const ByteView packed(read->buffer, qsizetype(read->length));
        const DibInfo info = DibDecoder::parseInfo(packed);
        // Both sides must fit wmfBMP's unsigned short fields, and the allowance must accept these
        // pixels on top of those of earlier bitmaps.
        if (info.width > 0xffff || info.height > 0xffff ||
            !d.allowance.take(info.width, info.height))
            return;
        const QImage image = DibDecoder::decodePixels(info, packed.from(info.infoBytes));
        read->bmp.width = static_cast<unsigned short>(image.width());
        read->bmp.height = static_cast<unsigned short>(image.height());
        // Stays allocated until libwmf calls bmpFree, which deletes it.
        read->bmp.data = new QImage(image);
    });
}

void bmpFree(wmfAPI*, wmfBMP* bmp)
{
    delete static_cast<QImage*>(bmp->data);
    bmp->data = nullptr;
}

void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* draw)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        const auto* image = static_cast<const QImage*>(draw->bmp.data);
        if (!image || !prepare(d, draw->dc, false, false))
            return;
        const QRectF source(draw->crop.x, draw->crop.y, draw->crop.w, draw->crop.h);
        // The destination keeps the size of the cropped source, with each pixel covering
        // pixel_width by pixel_height.
        const QRectF destination(draw->pt.x, draw->pt.y, draw->crop.w * draw->pixel_width,
                                 draw->crop.h * draw->pixel_height);
        // Bitmaps are drawn over what is already there, ignoring the DC's mix mode, and without
        // smoothing.
        d.painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        d.painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        d.painter->drawImage(destination, *image, source);
    });
}

void drawText(wmfAPI* api, wmfDrawText_t* text)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (!text->str || !text->dc || !prepare(d, text->dc, false, false))
            return;
        const wmfFont* font = text->dc->font;
        QFont qfont = fontOf(font);
        // The negated comparison refuses NaN as well as heights under half a pixel, which would
        // round to zero.
        if (!(text->font_height >= 0.5) || !std::isfinite(text->font_height))
            return;
        // The pixel size is kept between 1 and 20000.
        qfont.setPixelSize(qMax(1, qRound(std::min(text->font_height, 20000.0))));
        if (std::isfinite(text->font_ratio) && text->font_ratio > 0)
            qfont.setStretch(qBound(1, qRound(text->font_ratio * 100), 4000));
        const QString string = textOf(font, text->str);
        QPainter& p = *d.painter;
        p.save();
        if (text->flags & ETO_OPAQUE) {
            p.fillRect(QRectF(pointOf(text->TL), pointOf(text->BR)).normalized(),
                       colourOf(text->dc->bgcolor));
        }
        if (text->flags & ETO_CLIPPED)
            p.setClipRect(QRectF(pointOf(text->TL), pointOf(text->BR)).normalized(),
                          Qt::IntersectClip);
        // Text stands upright whichever way the window's axes run.
        const QTransform t = p.transform();
        // The text origin is mapped to device space, and the transform is rebuilt from the
        // magnitudes of its scale alone. A flipped window axis therefore moves the text without
        // mirroring the glyphs.
        const QPointF origin = t.map(pointOf(text->pt));
        p.setTransform(
            QTransform(std::abs(t.m11()), 0, 0, std::abs(t.m22()), origin.x(), origin.y()));
        if (font)
            p.rotate(-font->lfEscapement / 10.0);
        p.setFont(qfont);
        const QFontMetricsF metrics(qfont);
        // An opaque background is filled by hand, as wide as the text's advance and as tall as its
        // ascent plus descent, beneath the glyphs.
        if (text->dc->bgmode == OPAQUE) {
            p.fillRect(QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(string),
                              metrics.ascent() + metrics.descent()),
                       colourOf(text->dc->bgcolor));
        }
        p.setPen(colourOf(text->dc->textcolor));
        // Set to transparent because the background has already been filled by hand above.
        p.setBackgroundMode(Qt::TransparentMode);
        gdi::drawText(p, QPointF(0, 0), string);
        p.restore();
    });
}

QPainterPath rectsPath(const wmfPolyRectangle_t* rects)
{
    QPainterPath path;
    if (!rects->TL || !rects->BR)
        return path;
    for (unsigned i = 0; i < rects->count; ++i)
        path.addRect(QRectF(pointOf(rects->TL[i]), pointOf(rects->BR[i])).normalized());
    return path;
}

// The device pixels a rectangle covers, within bounds (a clip reaches no further).
QRect devicePixels(const QRectF& r, const QRectF& bounds)
{
    // A non-finite edge becomes 0; a finite edge is clamped to the bounds and rounded.
    const auto pixel = [](double edge, double low, double high) {
        return std::isfinite(edge) ? qRound(std::clamp(edge, low, high)) : 0;
    };
    const int left = pixel(r.left(), bounds.left(), bounds.right());
    const int right = pixel(r.right(), bounds.left(), bounds.right());
    const int top = pixel(r.top(), bounds.top(), bounds.bottom());
    const int bottom = pixel(r.bottom(), bounds.top(), bounds.bottom());
    // QRect's point constructor is inclusive, hence the minus one: edges 10.0 and 20.0 cover
    // pixels 10 to 19. Equal edges give an empty rectangle.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The region of these rectangles, sorted top to bottom and left to right. Rectangles in bands of
// equal height, their bands apart and the rectangles of a band apart, are what QRegion takes as
// they are; anything else goes through its union.
QRegion regionOf(QList<QRect>& pixels)
{
    const auto above = [](const QRect& a, const QRect& b) {
        // Orders by top, then by left.
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    };
    // Rectangles that are already in order skip the sort.
    if (!std::is_sorted(pixels.cbegin(), pixels.cend(), above))
        std::sort(pixels.begin(), pixels.end(), above);
    QList<QRect> banded;
    banded.reserve(pixels.size());
    for (const QRect& r : pixels) {
        // A rectangle that starts below the last band opens a new band.
        if (banded.isEmpty() || r.top() > banded.last().bottom()) {
            banded.append(r);
            continue;
        }
        QRect& last = banded.last();
        // A rectangle that overlaps the band without sharing its top and bottom cannot be banded,
        // so the whole list falls back to QRegion's union.
        if (r.top() != last.top() || r.bottom() != last.bottom()) {
            QRegion region;
            for (const QRect& any : pixels)
                region += any;
            return region;
        }
        // Rectangles in a band that touch or overlap are merged: 0..9 and 10..19 become 0..19.
        if (r.left() <= last.right() + 1)
            last.setRight(std::max(last.right(), r.right()));
        else
            banded.append(r);
    }
    QRegion region;
    // setRects takes the list as it is, without merging, which is why the bands must be sorted and
    // kept apart.
    region.setRects(banded.constData(), int(banded.size()));
    return region;
}

// libwmf hands the whole clip region over each time it changes: thousands of rectangles for a
// region cut by many exclusions, in bands from top to bottom. They become a region of device
// pixels, as Windows keeps one, at about the cost of reading them; merging them into one
// outline would cost far more than the drawing they clip.
void regionClip(wmfAPI* api, wmfPolyRectangle_t* rects)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        // Any change, a reset included, makes prepare reapply the clip.
        d.clipDirty = true;
        // An empty list removes the clip, and the target rectangle alone bounds drawing.
        if (rects->count == 0) {
            d.clip.reset();
            return;
        }
        QList<QRect> pixels;
        // Without a usable transform the list stays empty, so the clip becomes an empty region and
        // hides everything drawn after it.
        if (const std::optional<QTransform> transform = toTarget(d, rects->dc);
            transform && rects->TL && rects->BR) {
            pixels.reserve(rects->count);
            for (unsigned i = 0; i < rects->count; ++i) {
                const QRect pixel = devicePixels(
                    transform->mapRect(QRectF(pointOf(rects->TL[i]), pointOf(rects->BR[i]))),
                    d.target);
                if (!pixel.isEmpty())
                    pixels.append(pixel);
            }
        }
        d.clip = regionOf(pixels);
    });
}

void regionPaint(wmfAPI* api, wmfPolyRectangle_t* rects)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (prepare(d, rects->dc, false, true))
            d.painter->fillPath(rectsPath(rects), d.painter->brush());
    });
}

void regionFrame(wmfAPI* api, wmfPolyRectangle_t* rects)
{
    guarded([&] {
        Device& d = *deviceOf(api);
        if (!prepare(d, rects->dc, false, true) || !rects->TL || !rects->BR)
            return;
        QPainterPath frame;
        for (unsigned i = 0; i < rects->count; ++i) {
            const QRectF outer = QRectF(pointOf(rects->TL[i]), pointOf(rects->BR[i])).normalized();
            QPainterPath ring;
            ring.addRect(outer);
            QPainterPath inner;
            // The inner rectangle is inset by the frame's width and height; the band left between
            // outer and inner is filled with the brush.
            inner.addRect(
                outer.adjusted(rects->width, rects->height, -rects->width, -rects->height));
            frame.addPath(ring.subtracted(inner));
        }
        d.painter->fillPath(frame, d.painter->brush());
    });
}

void setUpDevice(wmfAPI* api)
{
    // Passed as options.function, so libwmf calls this to fill in its table of device callbacks.
    auto* fr = static_cast<wmfFunctionReference*>(api->function_reference);
    fr->draw_line = drawLine;
    fr->poly_line = polyLine;
    fr->draw_polygon = drawPolygon;
    fr->draw_polypolygon = drawPolyPolygon;
    fr->draw_rectangle = drawRectangle;
    fr->draw_ellipse = drawEllipse;
    fr->draw_arc = drawArc;
    fr->draw_chord = drawChord;
    fr->draw_pie = drawPie;
    fr->draw_pixel = drawPixel;
    fr->rop_draw = ropDraw;
    fr->bmp_read = bmpRead;
    fr->bmp_free = bmpFree;
    fr->bmp_draw = bmpDraw;
    fr->draw_text = drawText;
    fr->region_clip = regionClip;
    fr->region_paint = regionPaint;
    fr->region_frame = regionFrame;
}

// Keeps the face name of each font as it is created: libwmf frees its copy when the metafile
// deletes the font object, even while the font is still selected for the next text.
void mapFont(wmfAPI* api, wmfFont* font)
{
    guarded([&] {
        std::deque<QString>& faces = deviceOf(api)->faces;
        // Decoded in the font's own character set while libwmf's copy of the name still exists.
        faces.push_back(font->lfFaceName ? textOf(font, font->lfFaceName) : QString());
        font->user_data = &faces.back();
    });
}

// Width of the text in a font one unit high, which libwmf scales itself.
float stringWidth(wmfAPI* api, wmfFont* font, char* text)
{
    float result = 0;
    guarded([&] {
        Device& d = *deviceOf(api);
        const QString string = textOf(font, text);
        // The key joins face, weight, an italic flag and the text, with a NUL after the face;
        // fonts that differ only in size share an entry.
        const QString key = faceOf(font) + QChar(0) + QString::number(font ? font->lfWeight : 0) +
                            QChar(font && font->lfItalic ? 'i' : 'n') + string;
        auto found = d.widths.constFind(key);
        if (found == d.widths.constEnd()) {
            QFont qfont = fontOf(font);
            // Measured at 100 pixels and divided by 100, which gives finer widths than a 1-pixel
            // font would.
            qfont.setPixelSize(100);
            found = d.widths.insert(key, QFontMetricsF(qfont).horizontalAdvance(string) / 100);
        }
        result = float(*found);
    });
    return result;
}

// One table shared by all sessions; the per-play state lives in the Device reached through each
// api.
wmfFontData g_fontData = {mapFont, stringWidth, nullptr};

// One libwmf instance over the metafile's bytes.
class Session
{
public:
    Session(const QByteArray& data, Device& device)
    {
        wmfAPI_Options options{};
        options.function = setUpDevice;
        // The options install the device callbacks and turn off libwmf's error and debug output.
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_lite_create(&m_api, flags, &options) != wmf_E_None) {
            m_api = nullptr;
            return;
        }
        m_api->device_data = &device;
        m_api->font_data = &g_fontData;
        // const_cast because the C API takes a non-const pointer.
        auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData()));
        if (wmf_mem_open(m_api, bytes, long(data.size())) != wmf_E_None)
            return;
        m_opened = true;
        // The scan finds the drawing's extent, and play needs it, so a session whose scan failed
        // is never played.
        m_scanned = wmf_scan(m_api, 0, &m_extent) == wmf_E_None;
    }
    ~Session()
    {
        if (m_api) {
            // Each teardown step runs only if the constructor completed the matching setup step.
            if (m_opened)
                wmf_mem_close(m_api);
            wmf_lite_destroy(m_api);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool scanned() const { return m_api && m_scanned; }
    wmfAPI* api() const { return m_api; }
    const wmfD_Rect& extent() const { return m_extent; }

private:
    wmfAPI* m_api = nullptr;
    wmfD_Rect m_extent{};
    bool m_opened = false;
    bool m_scanned = false;
};

// Delphi's rounding MulDiv: a * b / c rounded half away from zero.
qint64 mulDiv(qint64 a, qint64 b, qint64 c)
{
    // Example: mulDiv(5, 3, 2) = (15 + 1) / 2 = 8, and mulDiv(-5, 3, 2) = (-15 - 1) / 2 = -8.
    const qint64 product = a * b;
    const qint64 half = c / 2;
    return product >= 0 ? (product + half) / c : (product - half) / c;
}

} // namespace

void WmfFile::checkHeader(ByteView data)
{
    // A file starting with the placeable key has a 22-byte header before the standard header;
    // otherwise the standard header starts at offset 0.
    const qint64 start = data.contains(0, 4) && data.u32(0) == kPlaceableKey ? 22 : 0;
    const quint16 type = data.u16(start);
    const quint16 headerWords = data.u16(start + 2);
    const qint64 largestRecordWords = data.u32(start + 12);
    // Only type 1 or 2 with a 9-word header is accepted.
    if ((type != 1 && type != 2) || headerWords != 9)
        throw InvalidPictureData("not a metafile header");
    // libwmf allocates its record buffer by this claim before reading any record.
    if (largestRecordWords * 2 > data.size() - start)
        throw InvalidPictureData("record larger than the file");
}

WmfFile::Info WmfFile::scan(const QByteArray& data)
{
    checkHeader(ByteView(data));
    Info info;
    info.setup = WmfSetup::read(data);
    Device device;
    // Plays info.setup.playable, the bytes that WmfSetup::read prepared, not the raw data.
    Session session(info.setup.playable, device);
    if (!session.scanned())
        throw InvalidPictureData("not a metafile");
    const wmfD_Rect& e = session.extent();
    info.extent = QRectF(QPointF(e.TL.x, e.TL.y), QPointF(e.BR.x, e.BR.y)).normalized();
    // A non-finite extent from the scan is refused, so play never divides by one.
    if (!std::isfinite(info.extent.width()) || !std::isfinite(info.extent.height()))
        throw InvalidPictureData("metafile without extent");
    const ByteView bytes(data);
    if (info.setup.placeable) {
        // Placeable header: units per inch at offset 14, and the bounding box as signed words at
        // offsets 6 to 12.
        const qint64 inch = bytes.u16(14);
        if (inch == 0)
            throw InvalidPictureData("placeable metafile without units");
        const qint64 width = std::abs(qint64(bytes.i16(10)) - bytes.i16(6));
        const qint64 height = std::abs(qint64(bytes.i16(12)) - bytes.i16(8));
        // Converts header units to 96 dpi by way of hundredths of a millimetre, rounding at each
        // step. At 1440 units per inch, a width of 2880 gives 5080, then 192 pixels.
        info.size = QSize(int(mulDiv(mulDiv(width, 2540, inch), 96, 2540)),
                          int(mulDiv(mulDiv(height, 2540, inch), 96, 2540)));
    } else if (const QSize window = info.setup.windowSize(); !window.isEmpty()) {
        info.size = window;
    } else {
        unsigned int width = 0;
        unsigned int height = 0;
        if (wmf_display_size(session.api(), &width, &height, 96, 96) != wmf_E_None)
            throw InvalidPictureData("metafile without size");
        // Capped at 2^24 so the conversion to int cannot wrap.
        info.size = QSize(int(qMin(width, 1u << 24)), int(qMin(height, 1u << 24)));
    }
    return info;
}

void WmfFile::play(const Info& info, QPainter& painter, const QRectF& target)
{
    if (target.isEmpty())
        return;
    Device device;
    device.painter = &painter;
    device.setup = &info.setup;
    device.frameTarget = target;
    device.painterTransform = painter.transform();
    // The frame in device coordinates; applyClip clips to it when the metafile has set no region.
    device.target = painter.transform().mapRect(target);
    // Only a file with neither a placeable header nor a window of its own takes the fitted
    // mapping.
    if (!info.setup.placeable && info.setup.windowSize().isEmpty()) {
        // No frame of its own: the drawing's extent fills the target.
        if (info.extent.width() <= 0 || info.extent.height() <= 0)
            return;
        device.drawingToTarget =
            QTransform::fromTranslate(-info.extent.left(), -info.extent.top()) *
            QTransform::fromScale(target.width() / info.extent.width(),
                                  target.height() / info.extent.height()) *
            QTransform::fromTranslate(target.left(), target.top()) * painter.transform();
    }
    Session session(info.setup.playable, device);
    if (!session.scanned())
        return;
    // The callbacks change transform, clip, pen, brush and composition mode without undoing them,
    // so play saves and restores the painter around them.
    painter.save();
    // The extent wmf_play reports is not used, because the mapping was fixed before playing.
    wmfD_Rect extent{};
    wmf_play(session.api(), 0, &extent);
    painter.restore();
}

} // namespace tfx
