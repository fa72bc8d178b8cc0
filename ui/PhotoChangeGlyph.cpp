#include "PhotoChangeGlyph.h"

#include <QPainter>
#include <QPolygon>

namespace tfx {

namespace {

constexpr QRgb Transparent = qRgb(255, 0, 255);

struct GlyphColours
{
    QColor frame, sky, hill, sun, arrow;
};

void drawGlyph(QPainter& p, int left, const GlyphColours& c)
{
    p.translate(left, 0);
    // The photo: a frame around sky, sun and a hill.
    p.fillRect(QRect(1, 4, 11, 10), c.frame);
    p.fillRect(QRect(2, 5, 9, 8), c.sky);
    p.fillRect(QRect(7, 6, 2, 2), c.sun);
    p.setPen(Qt::NoPen);
    p.setBrush(c.hill);
    p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(2, 10), QPoint(5, 8), QPoint(8, 10),
                            QPoint(10, 9), QPoint(10, 13)}));
    // The arrow over its top-right corner: a bent shaft ending in a head pointing down.
    p.fillRect(QRect(9, 1, 4, 2), c.arrow);
    p.fillRect(QRect(12, 1, 2, 5), c.arrow);
    p.setBrush(c.arrow);
    p.drawPolygon(QPolygon({QPoint(10, 6), QPoint(15, 6), QPoint(13, 8), QPoint(12, 8)}));
    p.translate(-left, 0);
}

} // namespace

QImage photoChangeGlyph()
{
    QImage bitmap(32, 16, QImage::Format_RGB32);
    bitmap.fill(Transparent);
    QPainter painter(&bitmap);
    drawGlyph(painter, 0,
              {QColor(64, 64, 64), QColor(120, 180, 240), QColor(40, 150, 60), QColor(250, 210, 40),
               QColor(0, 140, 0)});
    drawGlyph(painter, 16,
              {QColor(128, 128, 128), QColor(192, 192, 192), QColor(160, 160, 160),
               QColor(224, 224, 224), QColor(128, 128, 128)});
    return bitmap;
}

} // namespace tfx
