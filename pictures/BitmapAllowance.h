#pragma once

#include "PictureLimits.h"

namespace tfx {

// The pixels the bitmaps of one metafile playback may decode together, so a file of many small
// records that each claim a huge compressed bitmap cannot make one paint last for minutes.
class BitmapAllowance
{
public:
    bool take(qint64 width, qint64 height)
    {
        if (!PictureLimits::withinPixels(width, height))
            return false;
        const qint64 pixels = width * height;
        if (pixels > m_left)
            return false;
        m_left -= pixels;
        return true;
    }

private:
    qint64 m_left = PictureLimits::kMaxMetafileBitmapPixels;
};

} // namespace tfx
