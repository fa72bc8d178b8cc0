/*
 * Renders a SamplePicture with QPainter onto an RGB32 image and saves it as a file. draw() looks
 * up a polygon and colour for the picture's shape and fills a vertical gradient derived from that
 * colour. It then scales the unit-square outline into a centred square and adds a placket with
 * buttons to tops. When the picture carries a product code, it draws the code along the bottom as
 * seven-segment digits built from rectangles. save() calls draw(), picks the encoder from the file
 * name, and throws when the image cannot be written.
 */
#include "SamplePictureArtist.h"

#include "Exception.h"
#include "SampleGarmentShape.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

namespace tfx::sample {

namespace {

struct ShapeStyle
{
    // Points are fractions of the square's side; draw() multiplies them by the side and adds the
    // origin.
    QList<QPointF> outline; // in a unit square, y downwards
    QColor colour;
};

// Each case gives one closed polygon. The colour also tints the background gradient, the outline
// pen and the buttons.
ShapeStyle styleOf(SampleGarmentShape shape)
{
    switch (shape) {
    case SampleGarmentShape::Shirt:
        return {{{0.30, 0.12},
                 {0.42, 0.08},
                 {0.50, 0.16},
                 {0.58, 0.08},
                 {0.70, 0.12},
                 {0.92, 0.34},
                 {0.82, 0.46},
                 {0.72, 0.38},
                 {0.72, 0.92},
                 {0.28, 0.92},
                 {0.28, 0.38},
                 {0.18, 0.46},
                 {0.08, 0.34}},
                QColor(70, 120, 200)};
    case SampleGarmentShape::Blouse:
        return {{{0.32, 0.14},
                 {0.42, 0.12},
                 {0.50, 0.20},
                 {0.58, 0.12},
                 {0.68, 0.14},
                 {0.84, 0.30},
                 {0.76, 0.38},
                 {0.68, 0.32},
                 {0.70, 0.88},
                 {0.30, 0.88},
                 {0.32, 0.32},
                 {0.24, 0.38},
                 {0.16, 0.30}},
                QColor(230, 130, 170)};
    case SampleGarmentShape::Trousers:
        return {{{0.30, 0.08},
                 {0.70, 0.08},
                 {0.76, 0.94},
                 {0.56, 0.94},
                 {0.50, 0.36},
                 {0.44, 0.94},
                 {0.24, 0.94}},
                QColor(40, 70, 140)};
    case SampleGarmentShape::Shorts:
        return {{{0.28, 0.20},
                 {0.72, 0.20},
                 {0.78, 0.70},
                 {0.55, 0.72},
                 {0.50, 0.45},
                 {0.45, 0.72},
                 {0.22, 0.70}},
                QColor(190, 170, 120)};
    case SampleGarmentShape::Dress:
        return {{{0.40, 0.08},
                 {0.44, 0.08},
                 {0.46, 0.18},
                 {0.54, 0.18},
                 {0.56, 0.08},
                 {0.60, 0.08},
                 {0.62, 0.36},
                 {0.82, 0.94},
                 {0.18, 0.94},
                 {0.38, 0.36}},
                QColor(200, 40, 60)};
    case SampleGarmentShape::Skirt:
        return {{{0.34, 0.24}, {0.66, 0.24}, {0.82, 0.80}, {0.18, 0.80}}, QColor(120, 60, 150)};
    case SampleGarmentShape::Jacket:
        return {{{0.30, 0.10},
                 {0.44, 0.08},
                 {0.50, 0.20},
                 {0.56, 0.08},
                 {0.70, 0.10},
                 {0.88, 0.30},
                 {0.94, 0.86},
                 {0.82, 0.88},
                 {0.74, 0.42},
                 {0.74, 0.92},
                 {0.26, 0.92},
                 {0.26, 0.42},
                 {0.18, 0.88},
                 {0.06, 0.86},
                 {0.12, 0.30}},
                QColor(110, 80, 50)};
    case SampleGarmentShape::Sock:
        return {{{0.40, 0.10},
                 {0.60, 0.10},
                 {0.60, 0.62},
                 {0.80, 0.74},
                 {0.80, 0.90},
                 {0.46, 0.90},
                 {0.40, 0.80}},
                QColor(60, 60, 60)};
    case SampleGarmentShape::None:
        break;
    }
    // None, or any value not listed above, gives an empty outline in grey, so only the background
    // and any label are drawn.
    return {{}, QColor(128, 128, 128)};
}

// Segments a, b, c, d, e, f, g of each digit.
constexpr quint8 segmentsOf[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void drawDigits(QPainter& p, const QString& digits, QRectF area)
{
    const qreal h = area.height();
    // Digit geometry scales with the label height. For h = 33 (a 300-pixel-high picture), a digit
    // is 18.15 wide, the gap is 5.94 and the stroke is 3.63.
    const qreal w = h * 0.55;
    const qreal gap = h * 0.18;
    const qreal t = h * 0.11;
    // The row is centred on the area: six digits at h = 33 span 6 * 18.15 + 5 * 5.94 = 138.6.
    const qreal total = digits.size() * w + (digits.size() - 1) * gap;
    qreal x = area.center().x() - total / 2;
    const qreal y = area.top();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 30));
    for (QChar ch : digits) {
        if (ch.isDigit()) {
            const quint8 s = segmentsOf[ch.digitValue()];
            const QRectF seg[7] = {
                {x + t, y, w - 2 * t, t},                           // a
                {x + w - t, y + t, t, h / 2 - 1.5 * t},             // b
                {x + w - t, y + h / 2 + t / 2, t, h / 2 - 1.5 * t}, // c
                {x + t, y + h - t, w - 2 * t, t},                   // d
                {x, y + h / 2 + t / 2, t, h / 2 - 1.5 * t},         // e
                {x, y + t, t, h / 2 - 1.5 * t},                     // f
                {x + t, y + h / 2 - t / 2, w - 2 * t, t},           // g
            };
            for (int i = 0; i < 7; ++i) {
                // Bit i of the mask lights seg[i], in the order a to g.
                if (s & (1 << i))
                    p.drawRect(seg[i]);
            }
        }
        // A character that is not a digit still advances x and leaves a blank cell, and the
        // centring counts it.
        x += w + gap;
    }
}

} // namespace

QImage SamplePictureArtist::draw(const SamplePicture& picture)
{
    // The new image's pixels start undefined, and the gradient fill below covers all of them.
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    // picture.shape is cast straight to the enum, so an unknown value ends in the grey default of
    // styleOf.
    const ShapeStyle style = styleOf(SampleGarmentShape(picture.shape));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, picture.height);
    background.setColorAt(0, style.colour.lighter(190));
    background.setColorAt(1, Qt::white);
    p.fillRect(image.rect(), background);

    const bool labelled = !picture.productCode.isEmpty();
    // A label reserves the lower part of the image: the garment gets 80 % of the height with a
    // label and 95 % without.
    const qreal usableHeight = picture.height * (labelled ? 0.80 : 0.95);
    const qreal side = qMin<qreal>(picture.width, usableHeight);
    // For a 400x300 labelled picture, side = min(400, 240) = 240 and the origin is (80, 9).
    const QPointF origin((picture.width - side) / 2, picture.height * 0.03);
    QPolygonF outline;
    for (const QPointF& pt : style.outline)
        outline << origin + pt * side;
    // The pen width grows with the drawing but is never under 2: a side of 240 gives 2, and a side
    // of 1200 gives 10.
    p.setPen(QPen(style.colour.darker(160), qMax<qreal>(2, side / 120)));
    p.setBrush(style.colour);
    p.drawPolygon(outline);
    // Tops get a placket with buttons, which makes them read as garments.
    const auto shape = SampleGarmentShape(picture.shape);
    if (shape == SampleGarmentShape::Shirt || shape == SampleGarmentShape::Blouse ||
        shape == SampleGarmentShape::Jacket) {
        p.setPen(QPen(style.colour.darker(130), qMax<qreal>(1, side / 240)));
        p.drawLine(origin + QPointF(0.5, 0.22) * side, origin + QPointF(0.5, 0.34) * side);
        p.setBrush(style.colour.lighter(150));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(origin + QPointF(0.5, 0.42 + 0.12 * i) * side, side / 90, side / 90);
    }

    if (labelled) {
        // The label band starts at 86 % of the height and is 11 % tall, so it sits below the
        // garment's area of 3 % + 80 %.
        const qreal h = picture.height * 0.11;
        drawDigits(p, picture.productCode, QRectF(0, picture.height * 0.86, picture.width, h));
    }
    // Painting ends before the image is returned.
    p.end();
    return image;
}

void SamplePictureArtist::save(const SamplePicture& picture, const QString& folder)
{
    const QString path = QDir(folder).filePath(picture.fileName);
    // Any name not ending in ".bmp", in any letter case, is saved as JPEG, so the ".JPG" edge-case
    // picture is still encoded as JPEG.
    const bool jpeg = !picture.fileName.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive);
    const QImage image = draw(picture);
    // JPEG is written at quality 85. For BMP, the image is converted to RGB888 before encoding.
    const bool ok = jpeg ? image.save(path, "JPEG", 85)
                         : image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
    if (!ok)
        throw Exception(QStringLiteral("Cannot write the picture %1").arg(path));
}

} // namespace tfx::sample
