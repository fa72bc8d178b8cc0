/*
 * Implements the JPEG picture on top of the C wrapper. load reads only the header, to learn the
 * size and kind; decompress later runs a fresh decoder over the kept bytes. Decoded pixels are
 * cached per colour depth in one of two images, chosen by cacheFor. m_failed records the first
 * error so that it is raised only once. Wrapper error codes become EJPEG with release-6 message
 * numbers, or EInvalidGraphic for too many scans.
 */
#include "JpegGraphic.h"

#include "Exception.h"
#include "JpegMessageCode.h"
#include "JpegWrapper.h"
#include "PictureLimits.h"

#include <cstdio>
#include <jpeglib.h>

#include <jerror.h>

#include <QList>

namespace tfx {

namespace {

constexpr int kPaletteColours = 236;
constexpr unsigned kRowsPerRead = 16;

using Decoder = std::unique_ptr<TfxJpegDecoder, decltype(&tfx_jpeg_destroy)>;

// Maps a wrapper result to an exception. Non-positive codes other than too-many-scans, such as the
// wrapper's own out-of-memory value, are reported as libjpeg's out-of-memory message.
[[noreturn]] void raise(int code)
{
    if (code == TFX_JPEG_TOO_MANY_SCANS) {
        throw EInvalidGraphic(QStringLiteral("JPEG image has too many scans (more than %1)")
                                  .arg(PictureLimits::kMaxJpegScans));
    }
    if (code <= 0)
        code = JERR_OUT_OF_MEMORY;
    throw EJPEG(release6MessageCode(code));
}

// The unique_ptr frees the decoder through tfx_jpeg_destroy, including when raise throws partway
// through a decode.
Decoder createDecoder()
{
    Decoder decoder(tfx_jpeg_create(PictureLimits::kMaxJpegScans), &tfx_jpeg_destroy);
    if (!decoder)
        raise(JERR_OUT_OF_MEMORY);
    return decoder;
}

const uchar* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const uchar*>(data.constData());
}

// Converts one CMYK pixel to RGB. With Adobe inversion the stored bytes are already 255 minus the
// ink, so each channel is just scaled by k; otherwise the bytes are ink amounts. For example,
// non-inverted C=0, M=255, Y=255, K=0 gives k=255 and RGB 255, 0, 0.
QRgb cmykToRgb(const uchar* p, bool inverted)
{
    if (inverted) {
        const int k = p[3];
        return qRgb(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255);
    }
    const int k = 255 - p[3];
    return qRgb((255 - p[0]) * k / 255, (255 - p[1]) * k / 255, (255 - p[2]) * k / 255);
}

} // namespace

std::shared_ptr<const Graphic> JpegGraphic::load(const QByteArray& data)
{
    // Empty data is kept unparsed with size 0x0; the decoder error only comes when it is first
    // decoded.
    if (data.isEmpty())
        return std::make_shared<JpegGraphic>(data, QSize(0, 0), false, false);
    Decoder decoder = createDecoder();
    TfxJpegHeader header{};
    if (const int code = tfx_jpeg_read_header(decoder.get(), bytesOf(data),
                                              static_cast<unsigned long>(data.size()), &header))
        raise(code);
    PictureLimits::checkPixels(header.width, header.height);
    return std::make_shared<JpegGraphic>(data, QSize(int(header.width), int(header.height)),
                                         header.greyscale != 0, header.progressive != 0);
}

JpegGraphic::JpegGraphic(QByteArray data, QSize size, bool greyscale, bool progressive)
    : m_data(std::move(data)), m_size(size), m_greyscale(greyscale), m_progressive(progressive)
{}

QImage& JpegGraphic::cacheFor(ColourDepth depth) const
{
    // Greyscale pictures always decode to the palette image, so both depths share one cache for
    // them.
    return (m_greyscale || depth == ColourDepth::Palette8) ? m_palette8 : m_trueColour;
}

void JpegGraphic::decode(ColourDepth depth) const
{
    QImage& cache = cacheFor(depth);
    // After a failure nothing is retried. image then returns the still-null cache, and draw gets
    // an empty image.
    if (m_failed || !cache.isNull())
        return;
    try {
        cache = decompress(depth);
    } catch (...) {
        m_failed = true;
        throw;
    }
}

QImage JpegGraphic::image(ColourDepth depth) const
{
    decode(depth);
    return cacheFor(depth);
}

void JpegGraphic::draw(QPainter& painter, const QRect& target, ColourDepth depth) const
{
    const QImage pixels = image(depth);
    m_painter.draw(painter, target, pixels);
}

QImage JpegGraphic::decompress(ColourDepth depth) const
{
    Decoder decoder = createDecoder();
    TfxJpegHeader header{};
    if (const int code = tfx_jpeg_read_header(decoder.get(), bytesOf(m_data),
                                              static_cast<unsigned long>(m_data.size()), &header))
        raise(code);
    PictureLimits::checkPixels(header.width, header.height);
    // CMYK is never quantised, even for an 8-bit screen; it decodes to RGB32.
    const bool palette = !header.cmyk && (header.greyscale || depth == ColourDepth::Palette8);
    TfxJpegOutput output{};
    if (const int code = tfx_jpeg_start(decoder.get(), palette ? kPaletteColours : 0, &output))
        raise(code);
    PictureLimits::checkPixels(output.width, output.height);

    const int width = int(output.width);
    const int height = int(output.height);
    const bool cmyk = output.components == 4;
    QImage image(width, height,
                 palette ? QImage::Format_Indexed8
                         : (cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888));
    if (image.isNull())
        raise(JERR_OUT_OF_MEMORY);
    // The image is cleared first, so rows the decoder never delivers (the loop stops at zero rows)
    // stay index 0 or black.
    image.fill(0);
    if (palette) {
        // Palette entries past the decoder's colours are black, padding the table to 256.
        QList<QRgb> colours(256, qRgb(0, 0, 0));
        for (int i = 0; i < output.colours && i < 256; ++i) {
            colours[i] =
                qRgb(output.colourMap[0][i], output.colourMap[1][i], output.colourMap[2][i]);
        }
        image.setColorTable(colours);
    }

    // CMYK rows go into a 16-row scratch buffer of 4 bytes per pixel and are then converted into
    // RGB32. Other formats are read straight into the image's scanlines.
    QByteArray cmykRows;
    if (cmyk)
        cmykRows.resize(qsizetype(width) * 4 * kRowsPerRead);
    unsigned char* rows[kRowsPerRead];
    for (int y = 0; y < height;) {
        // Reads up to 16 rows per call. For example, height 40 reads batches of 16, 16 and 8.
        const unsigned batch = unsigned(qMin<int>(kRowsPerRead, height - y));
        for (unsigned i = 0; i < batch; ++i) {
            rows[i] = cmyk ? reinterpret_cast<uchar*>(cmykRows.data()) + qsizetype(width) * 4 * i
                           : image.scanLine(y + int(i));
        }
        unsigned got = 0;
        if (const int code = tfx_jpeg_read_rows(decoder.get(), rows, batch, &got))
            raise(code);
        if (got == 0)
            break;
        if (cmyk) {
            for (unsigned i = 0; i < got; ++i) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + int(i)));
                for (int x = 0; x < width; ++x)
                    line[x] = cmykToRgb(rows[i] + 4 * x, output.invertedCmyk != 0);
            }
        }
        y += int(got);
    }
    return image;
}

} // namespace tfx
