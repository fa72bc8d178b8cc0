/*
 * Paints a flat button from two pixmaps cut from one glyph strip, with the caption beside the
 * glyph. setGlyph cuts the strip once; paintEvent picks the normal or disabled pixmap by
 * isEnabled, draws the edge for the pressed or hovered state, and centres glyph and caption
 * together. event repaints on hover changes so that the edge appears and disappears.
 */
#include "SpeedButton.h"

#include <QEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace tfx {

namespace {
QPixmap glyphImage(const QImage& bitmap, int index, int width, QRgb transparent)
{
    // The strip and the key colour are both compared in ARGB32, so a pixel becomes transparent
    // only when exactly equal to the bottom-left colour.
    QImage image = bitmap.copy(index * width, 0, width, bitmap.height())
                       .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(image);
}
} // namespace

SpeedButton::SpeedButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void SpeedButton::setGlyph(const QImage& bitmap, int count)
{
    // Cleared first, so a null bitmap, a count below 1 or a bitmap narrower than count leaves no
    // glyph.
    m_normal = m_disabled = QPixmap();
    if (bitmap.isNull() || count < 1 || bitmap.width() < count)
        return;
    // A remainder is dropped: 33 pixels with count 2 give two 16-pixel glyphs.
    const int width = bitmap.width() / count;
    const QRgb transparent =
        bitmap.convertToFormat(QImage::Format_ARGB32).pixel(0, bitmap.height() - 1);
    m_normal = glyphImage(bitmap, 0, width, transparent);
    m_disabled = count > 1 ? glyphImage(bitmap, 1, width, transparent) : m_normal;
    updateGeometry();
    update();
}

QPixmap SpeedButton::glyph(bool enabled) const
{
    return enabled ? m_normal : m_disabled;
}

QSize SpeedButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    // A 16-pixel glyph and 40 pixels of text give 16 + 4 + 40 + 8 = 68 pixels wide.
    const int glyphWidth = m_normal.isNull() ? 0 : m_normal.width() + Spacing;
    return QSize(glyphWidth + text.width() + 8, qMax(m_normal.height(), text.height()) + 6);
}

bool SpeedButton::event(QEvent* event)
{
    // The edge follows the pointer.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

void SpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool pressed = isDown();
    if (pressed)
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
    else if (underMouse() && isEnabled())
        qDrawShadePanel(&painter, rect(), palette(), false, 1);

    const QPixmap image = glyph(isEnabled());
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text());
    const int glyphWidth = image.isNull() ? 0 : image.width() + Spacing;
    const int contentWidth = glyphWidth + textWidth;
    QPoint origin((width() - contentWidth) / 2, 0);
    if (pressed)
        origin += QPoint(1, 1);

    if (!image.isNull())
        painter.drawPixmap(origin.x(), origin.y() + (height() - image.height()) / 2, image);
    const QRect textRect(origin.x() + glyphWidth, origin.y(), textWidth, height());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

} // namespace tfx
