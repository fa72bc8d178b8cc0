/*
 * Scales an image by giving every output pixel the source pixel at floor(output index * source
 * length / target length), so shrinking drops pixels and enlarging repeats them.
 */
#include "NearestNeighbour.h"

#include <QList>

#include <cstring>

namespace tfx {

QImage nearestNeighbourScaled(const QImage& input, QSize target)
{
    if (input.isNull() || target.isEmpty())
        return {};
    if (input.size() == target)
        return input;
    // Formats under 8 bits per pixel are widened to ARGB32 so each pixel is whole bytes; other
    // formats keep their format and colour table.
    const QImage source = input.depth() < 8 ? input.convertToFormat(QImage::Format_ARGB32) : input;
    const int bytesPerPixel = source.depth() / 8;
    QImage scaled(target, source.format());
    if (scaled.isNull())
        return {};
    scaled.setColorTable(source.colorTable());
    const qint64 sw = source.width();
    const qint64 sh = source.height();
    // Each output column's source column is worked out once. For example, source width 10 and
    // target width 4 give columns 0, 2, 5 and 7.
    QList<int> columns(target.width());
    for (int x = 0; x < target.width(); ++x)
        columns[x] = int(x * sw / target.width());
    int previousRow = -1;
    for (int y = 0; y < target.height(); ++y) {
        const int sy = int(y * sh / target.height());
        uchar* out = scaled.scanLine(y);
        // When enlarging, consecutive output rows map to the same source row, so the previous
        // output row is copied whole.
        if (sy == previousRow) {
            std::memcpy(out, scaled.constScanLine(y - 1), size_t(scaled.bytesPerLine()));
            continue;
        }
        previousRow = sy;
        const uchar* in = source.constScanLine(sy);
        // Copies by pixel width: single bytes for 8-bit, 32-bit words, or a memcpy of
        // bytesPerPixel for other depths such as 24-bit.
        switch (bytesPerPixel) {
        case 1:
            for (int x = 0; x < target.width(); ++x)
                out[x] = in[columns[x]];
            break;
        case 4: {
            const auto* in32 = reinterpret_cast<const quint32*>(in);
            auto* out32 = reinterpret_cast<quint32*>(out);
            for (int x = 0; x < target.width(); ++x)
                out32[x] = in32[columns[x]];
            break;
        }
        default:
            for (int x = 0; x < target.width(); ++x)
                std::memcpy(out + x * bytesPerPixel, in + columns[x] * bytesPerPixel,
                            size_t(bytesPerPixel));
            break;
        }
    }
    return scaled;
}

} // namespace tfx
