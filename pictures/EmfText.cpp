/*
 * Draws EXTTEXTOUT records: it reads the reference point, string, options, optional rectangle and
 * per-character advances, decodes the string, then sizes a font in device pixels from the logical
 * height and the current transform. Alignment flags shift the start and baseline, and with
 * U_TA_UPDATECP the text starts at the current position and then advances it. Painting uses a
 * translation to the mapped origin, so the logical transform's scale reaches the text only through
 * the font size. The painter is restored afterwards, which marks the clip for reapplication.
 */
#include "EmfPlayback.h"

#include "FontCharset.h"
#include "GdiStyle.h"

#include <QFontMetricsF>

#include <cmath>
#include <cstddef>

namespace tfx::emf {

namespace {

// Upper bound on the device pixel size given to the font.
constexpr double kMaxFontPixels = 20000;

} // namespace

void EmfPlayback::text(ByteView r, bool wide)
{
    // The text block holds the reference point, character count, string offset and options, then
    // an optional rectangle, then the advances offset.
    const qint64 base = offsetof(U_EMREXTTEXTOUTW, emrtext);
    const QPointF reference(r.i32(base), r.i32(base + 4));
    const qint64 count = r.u32(base + 8);
    const qint64 stringAt = r.u32(base + 12);
    const quint32 options = r.u32(base + 16);
    qint64 next = base + 20;
    std::optional<QRectF> box;
    if (!(options & U_ETO_NO_RECT)) {
        box = QRectF(QPointF(r.i32(next), r.i32(next + 4)),
                     QPointF(r.i32(next + 8), r.i32(next + 12)))
                  .normalized();
        next += 16;
    }
    const qint64 dxAt = r.u32(next);
    // Zero characters, or more than the record has bytes, draw nothing.
    if (count <= 0 || count > r.size())
        return;
    QString string;
    const ByteView chars = r.mid(stringAt, wide ? count * 2 : count);
    if (wide) {
        for (qint64 i = 0; i < count; ++i)
            string.append(QChar(chars.u16(2 * i)));
    } else {
        string = fontcharset::decode(reinterpret_cast<const char*>(chars.data()), count,
                                     m_state.font.charset);
    }
    // With U_ETO_PDY each advance is an x/y pair of 8 bytes; only x is used.
    const int dxStep = (options & U_ETO_PDY) ? 8 : 4;
    QList<double> advances;
    // Advances are used only when present and wholly inside the record; otherwise the font's own
    // advance gives the width.
    if (dxAt != 0 && r.contains(dxAt, count * dxStep)) {
        for (qint64 i = 0; i < count; ++i)
            advances.append(r.i32(dxAt + i * dxStep));
    }

    const QTransform toDevice = logicalToDevice();
    if (!gdi::drawable(toDevice))
        return;
    // Length of each transformed axis, used to turn logical sizes and advances into device pixels.
    const double xScale = std::hypot(toDevice.m11(), toDevice.m12());
    const double yScale = std::hypot(toDevice.m21(), toDevice.m22());
    const Font& f = m_state.font;
    QFont font = gdi::font(f.face, f.weight, f.italic, f.underline, f.strikeOut);
    const double em = gdi::emHeight(font, f.height) * yScale;
    // Written negated so a NaN height also draws nothing.
    if (!(em >= 0.5))
        return;
    font.setPixelSize(qMax(1, qRound(std::min(em, kMaxFontPixels))));
    const QFontMetricsF metrics(font);

    const bool updateCp = m_state.textAlign & U_TA_UPDATECP;
    const QPointF logicalOrigin = updateCp ? m_state.position : reference;
    double width = 0;
    if (advances.isEmpty()) {
        width = metrics.horizontalAdvance(string);
    } else {
        for (double a : advances)
            width += a * xScale;
    }
    double x = 0;
    // The centre mask covers both horizontal bits; left alignment is zero and keeps x at 0.
    const quint32 horizontal = m_state.textAlign & U_TA_CENTER;
    if (horizontal == U_TA_CENTER)
        x = -width / 2;
    else if (horizontal == U_TA_RIGHT)
        x = -width;
    // The top alignment places the baseline one ascent below the reference point.
    double baseline = metrics.ascent();
    const quint32 vertical = m_state.textAlign & U_TA_BASELINE;
    if (vertical == U_TA_BASELINE)
        baseline = 0;
    else if (vertical == U_TA_BOTTOM)
        baseline = -metrics.descent();
    // The position moves by the width in logical units; a width of 50 pixels at xScale 2 advances
    // it by 25.
    if (updateCp && xScale > 0)
        m_state.position = logicalOrigin + QPointF(width / xScale, 0);

    if (!prepare(true))
        return;
    m_painter.save();
    if (box && (options & U_ETO_OPAQUE))
        m_painter.fillRect(*box, gdi::colour(m_state.backgroundColour));
    if (box && (options & U_ETO_CLIPPED))
        m_painter.setClipRect(*box, Qt::IntersectClip);
    const QPointF origin = toDevice.map(logicalOrigin);
    m_painter.setTransform(QTransform::fromTranslate(origin.x(), origin.y()) * m_deviceToTarget *
                           m_base);
    m_painter.rotate(-f.escapement / 10.0);
    if (m_state.backgroundMode == U_OPAQUE) {
        m_painter.fillRect(
            QRectF(x, baseline - metrics.ascent(), width, metrics.ascent() + metrics.descent()),
            gdi::colour(m_state.backgroundColour));
    }
    m_painter.setFont(font);
    m_painter.setPen(gdi::colour(m_state.textColour));
    m_painter.setBackgroundMode(Qt::TransparentMode);
    // Advances are per byte: text of a double-byte code page is drawn whole in their width.
    if (advances.isEmpty() || advances.size() != string.size()) {
        gdi::drawText(m_painter, QPointF(x, baseline), string);
    } else {
        double at = x;
        // Each character starts at the sum of the preceding advances, in device pixels.
        for (qsizetype i = 0; i < string.size(); ++i) {
            gdi::drawText(m_painter, QPointF(at, baseline), QString(string.at(i)));
            at += advances.value(i) * xScale;
        }
    }
    m_painter.restore();
    m_clipDirty = true;
}

} // namespace tfx::emf
