/*
 * Tests width times height against kMaxPixels without forming the product; checkPixels turns a
 * failed test into EInvalidGraphic.
 */
#include "PictureLimits.h"

#include "Exception.h"

namespace tfx {

bool PictureLimits::withinPixels(qint64 width, qint64 height)
{
    if (width < 0 || height < 0)
        return false;
    if (width == 0 || height == 0)
        return true;
    // Dividing instead of multiplying avoids qint64 overflow. 10000 x 10000 passes because 10000
    // <= 100000000 / 10000. 10001 x 10000 fails because the quotient is 9999.
    return width <= kMaxPixels && height <= kMaxPixels / width;
}

void PictureLimits::checkPixels(qint64 width, qint64 height)
{
    if (!withinPixels(width, height)) {
        throw EInvalidGraphic(
            QStringLiteral("Picture is too large (%1 x %2 pixels; at most %3 megapixels)")
                .arg(width)
                .arg(height)
                .arg(kMaxPixels / 1'000'000));
    }
}

} // namespace tfx
