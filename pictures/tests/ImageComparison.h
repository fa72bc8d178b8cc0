#pragma once

#include <QImage>

namespace tfx::test {

struct ImageDifference
{
    int maxChannel = 0;        // largest difference of one channel, 0-255
    double meanChannel = 0;    // mean difference over all channels
    double differentShare = 0; // share of pixels with a channel more than 48 apart
};

// Compares two pictures of the same size as they look on white.
ImageDifference compareImages(const QImage& a, const QImage& b);

} // namespace tfx::test
