#pragma once

#include <QtGlobal>

namespace tfx {

// Bounds that keep a hostile picture file from exhausting memory or time.
struct PictureLimits
{
    // Decoded raster pictures (bitmaps, icons, JPEGs, bitmaps inside metafiles, renderings) hold
    // at most this many pixels: 100 megapixels, at most 400 MB at 32 bits per pixel.
    static constexpr qint64 kMaxPixels = 100'000'000;
    // Bitmaps decoded while playing one metafile, all together.
    static constexpr qint64 kMaxMetafileBitmapPixels = 2 * kMaxPixels;
    // Picture files are read whole; larger ones are refused before reading.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;
    // Progressive JPEG scans; ordinary encoders write about ten.
    static constexpr int kMaxJpegScans = 100;

    // Raises EInvalidGraphic ("Picture is too large ...") when width x height exceeds kMaxPixels.
    static void checkPixels(qint64 width, qint64 height);
    static bool withinPixels(qint64 width, qint64 height);
};

} // namespace tfx
