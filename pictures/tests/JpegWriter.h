#pragma once

#include <QByteArray>
#include <QImage>

namespace tfx::test {

// Encodes test JPEGs with libjpeg: colour, greyscale, progressive or CMYK.
struct JpegWriter
{
    enum class Kind
    {
        Colour,
        Greyscale,
        Cmyk
    };
    static QByteArray encode(const QImage& image, Kind kind = Kind::Colour,
                             bool progressive = false, int quality = 90);
};

// A colourful picture with gradients, edges and flat areas.
QImage samplePicture(int width, int height);

} // namespace tfx::test
