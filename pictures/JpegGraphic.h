#pragma once

#include "Graphic.h"
#include "RasterPainter.h"

#include <QByteArray>

#include <memory>

namespace tfx {

// A JPEG picture, read in two stages: loading parses the header only; the first decode (or
// image or draw) decompresses at full scale with the floating-point inverse DCT, into 24-bit
// colour, or into 8 bits with a 236-colour palette for an 8-bit screen and always for greyscale.
// A decoding error is raised once per loaded picture; afterwards the picture draws nothing.
class JpegGraphic : public Graphic
{
public:
    // Raises EJPEG ("JPEG error #52" for data that does not start a JPEG) or, over the pixel
    // budget, EInvalidGraphic. Empty data loads; its first decode fails with "JPEG error #41".
    static std::shared_ptr<const Graphic> load(const QByteArray& data);

    JpegGraphic(QByteArray data, QSize size, bool greyscale, bool progressive);

    PictureKind kind() const override { return PictureKind::Jpeg; }
    QSize size() const override { return m_size; }
    bool isEmpty() const override { return false; }
    bool isGreyscale() const { return m_greyscale; }
    bool isProgressive() const { return m_progressive; }

    void decode(ColourDepth depth) const override;
    QImage image(ColourDepth depth) const override;
    void draw(QPainter& painter, const QRect& target, ColourDepth depth) const override;

private:
    QImage decompress(ColourDepth depth) const;
    QImage& cacheFor(ColourDepth depth) const;

    QByteArray m_data;
    QSize m_size;
    bool m_greyscale;
    bool m_progressive;
    mutable QImage m_trueColour;
    mutable QImage m_palette8;
    mutable bool m_failed = false;
    RasterPainter m_painter;
};

} // namespace tfx
