/*
 * Encodes a QImage to an in-memory JPEG with libjpeg. The source is first converted to RGB888,
 * then each scanline is repacked into the chosen layout (RGB triples, one grey sample, or inverted
 * CMYK stored as YCCK) and handed to libjpeg one row at a time. samplePicture builds a
 * deterministic picture of gradients and solid shapes for the decoder tests.
 */
#include "JpegWriter.h"

#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace tfx::test {

QByteArray JpegWriter::encode(const QImage& source, Kind kind, bool progressive, int quality)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows buffer itself; size holds the byte count only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    switch (kind) {
    case Kind::Colour:
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        break;
    case Kind::Greyscale:
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
        break;
    case Kind::Cmyk:
        info.input_components = 4;
        info.in_color_space = JCS_CMYK;
        break;
    }
    // jpeg_set_defaults bases its choices on in_color_space, so the component setup must come
    // first; quality, colour space and progression then override the defaults.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (kind == Kind::Cmyk)
        jpeg_set_colorspace(&info, JCS_YCCK);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Four bytes per pixel fits the widest layout (CMYK); colour uses three and grey one.
    QByteArray row(rgb.width() * 4, '\0');
    while (info.next_scanline < info.image_height) {
        const uchar* in = rgb.constScanLine(int(info.next_scanline));
        auto* out = reinterpret_cast<uchar*>(row.data());
        for (int x = 0; x < rgb.width(); ++x) {
            const uchar r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
            switch (kind) {
            case Kind::Colour:
                out[3 * x] = r;
                out[3 * x + 1] = g;
                out[3 * x + 2] = b;
                break;
            case Kind::Greyscale:
                // Integer weights of 0.299, 0.587 and 0.114; pure red (255,0,0) gives 76.
                out[x] = uchar((r * 299 + g * 587 + b * 114) / 1000);
                break;
            case Kind::Cmyk: {
                // Adobe's inverted CMYK, as Photoshop writes it.
                const int k = 255 - qMax(r, qMax(g, b));
                // div is 255 - k, the brightest channel. For (255,128,0): k = 0, c = 0, m = 127, y
                // = 255, stored as 255,128,0,255. Black gives div 0, so c, m and y are forced to 0
                // and it is stored as 255,255,255,0.
                const int div = 255 - k;
                const int c = div ? (255 - r - k) * 255 / div : 0;
                const int m = div ? (255 - g - k) * 255 / div : 0;
                const int y = div ? (255 - b - k) * 255 / div : 0;
                out[4 * x] = uchar(255 - c);
                out[4 * x + 1] = uchar(255 - m);
                out[4 * x + 2] = uchar(255 - y);
                out[4 * x + 3] = uchar(255 - k);
                break;
            }
            }
        }
        JSAMPROW rows[1] = {out};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out so that the libjpeg-allocated buffer can be freed right after
    // destroying the compressor.
    QByteArray result(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return result;
}

QImage samplePicture(int width, int height)
{
    // Red grows with x, green with y and blue with x+y, each reaching 255 at the far edge; qMax(1,
    // …) keeps a width or height of 1 from dividing by zero.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1),
                                (x + y) * 255 / qMax(1, width + height - 2)));
    }
    QPainter painter(&image);
    painter.fillRect(QRect(width / 8, height / 8, width / 4, height / 4), Qt::red);
    painter.setBrush(Qt::blue);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(width / 2, height / 2, width / 3, height / 3));
    painter.fillRect(QRect(width * 5 / 8, height / 8, width / 4, height / 5), Qt::white);
    return image;
}

} // namespace tfx::test
