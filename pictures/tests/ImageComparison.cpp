/*
 * Measures how far two images differ after flattening each one onto white, so transparent areas
 * compare by how they look. The result holds the worst channel difference, the mean channel
 * difference and the share of clearly different pixels. A size mismatch or a null first image
 * scores the worst value in every field.
 */
#include "ImageComparison.h"

#include <QPainter>

#include <cstdlib>

namespace tfx::test {

namespace {

// Painting onto a white RGB32 fill blends alpha, so half-transparent black comes out at about grey
// 128.
QImage onWhite(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

ImageDifference compareImages(const QImage& a, const QImage& b)
{
    ImageDifference result;
    if (a.size() != b.size() || a.isNull()) {
        result.maxChannel = 255;
        result.meanChannel = 255;
        result.differentShare = 1;
        return result;
    }
    const QImage x = onWhite(a);
    const QImage y = onWhite(b);
    qint64 total = 0;
    qint64 different = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d[3] = {std::abs(qRed(p[col]) - qRed(q[col])),
                              std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))};
            // worst is a pixel's largest channel difference; the pixel counts as different only
            // above 48, so (10,60,0) counts and (48,48,48) does not.
            int worst = 0;
            for (int c : d) {
                total += c;
                worst = qMax(worst, c);
            }
            result.maxChannel = qMax(result.maxChannel, worst);
            if (worst > 48)
                ++different;
        }
    }
    const double pixels = double(x.width()) * x.height();
    // The divisor counts three channels per pixel: in a 10-pixel image, one pixel off by 30 in red
    // alone gives 30/30 = 1.0.
    result.meanChannel = total / (pixels * 3);
    result.differentShare = different / pixels;
    return result;
}

} // namespace tfx::test
