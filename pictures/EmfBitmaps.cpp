/*
 * Draws the bitmap records of an enhanced metafile. Each record handler reads its fixed part and
 * has dib decode the embedded header and pixels through DibDecoder. It then hands the image, a
 * source rectangle and a raster operation to drawBitmap, which sets the painter up through prepare
 * and draws in logical coordinates. A record with no source bitmap falls back to patternBlt, which
 * fills with a brush instead.
 */
#include "EmfPlayback.h"

#include "EmfRecordFields.h"

#include <cmath>

namespace tfx::emf {

// Returns a null image when the record carries no bitmap header, or when m_allowance.take returns
// false for the width and height. Damaged bitmap data raises from DibDecoder instead. A usage of
// U_DIB_PAL_COLORS reads the colour table as palette indices.
QImage EmfPlayback::dib(ByteView r, quint32 offBmi, quint32 cbBmi, quint32 offBits, quint32 cbBits,
                        quint32 usage, DibDecoder::Alpha alpha)
{
    if (cbBmi == 0)
        return {};
    const DibInfo info = DibDecoder::parseInfo(
        r.mid(offBmi, cbBmi), usage == U_DIB_PAL_COLORS ? DibDecoder::ColourTable::PaletteIndices
                                                        : DibDecoder::ColourTable::Rgb);
    if (!m_allowance.take(info.width, info.height))
        return {};
    return DibDecoder::decodePixels(info, r.mid(offBits, cbBits), alpha);
}

void EmfPlayback::drawBitmap(const QRectF& destination, const QImage& image, QRectF source,
                             quint32 rop, double opacity)
{
    if (image.isNull() || destination.width() == 0 || destination.height() == 0)
        return;
    source = source.intersected(QRectF(image.rect()));
    if (source.isEmpty() || !prepare(true))
        return;
    // Only the three operations with a direct Qt raster counterpart change how pixels combine.
    // Every other code, U_SRCCOPY included, draws the image over the destination.
    switch (rop) {
    case U_SRCAND:
        m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case U_SRCPAINT:
        m_painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    case U_SRCINVERT:
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    default:
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.setOpacity(opacity);
    // A negative destination width or height mirrors the image, and the source rectangle is
    // mirrored with it. For a 100-pixel-wide image and a source spanning x 10 to 30, the new left
    // is 100 - 30 = 70, so the source covers 70 to 90 of the mirrored image.
    const QImage mirrored = image.mirrored(destination.width() < 0, destination.height() < 0);
    if (destination.width() < 0)
        source.moveLeft(image.width() - source.right());
    if (destination.height() < 0)
        source.moveTop(image.height() - source.bottom());
    m_painter.drawImage(destination.normalized(), mirrored, source);
    // Opacity goes back to 1 so that later drawing is not faded.
    m_painter.setOpacity(1);
}

void EmfPlayback::patternBlt(const QRectF& destination, quint32 rop)
{
    QBrush brush;
    switch (rop) {
    case U_PATCOPY:
        brush = m_state.brush.brush;
        break;
    case U_BLACKNESS:
        brush = QBrush(Qt::black);
        break;
    case U_WHITENESS:
        brush = QBrush(Qt::white);
        break;
    default:
        return;
    }
    if (!prepare(true))
        return;
    // prepare set the composition mode from the ROP2 mix; the pattern fill does not use that mix.
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.fillRect(destination.normalized(), brush);
}

void EmfPlayback::bitBlt(ByteView r, bool stretch)
{
    const auto rec = fixedPart<U_EMRSTRETCHBLT>(r);
    const QRectF destination(rec.Dest.x, rec.Dest.y, rec.cDest.x, rec.cDest.y);
    // A zero-sized bitmap header means the record has no source. The operation is then a fill with
    // the current brush, with black or with white.
    if (rec.cbBmiSrc == 0) {
        patternBlt(destination, rec.dwRop);
        return;
    }
    const QImage image =
        dib(r, rec.offBmiSrc, rec.cbBmiSrc, rec.offBitsSrc, rec.cbBitsSrc, rec.iUsageSrc);
    // BitBlt copies one-to-one and has no source size of its own, so the source extent is the
    // destination's absolute size.
    const QSizeF sourceSize = stretch ? QSizeF(rec.cSrc.x, rec.cSrc.y)
                                      : QSizeF(std::abs(rec.cDest.x), std::abs(rec.cDest.y));
    drawBitmap(destination, image, QRectF(QPointF(rec.Src.x, rec.Src.y), sourceSize), rec.dwRop, 1);
}

void EmfPlayback::stretchDiBits(ByteView r)
{
    const auto rec = fixedPart<U_EMRSTRETCHDIBITS>(r);
    const QImage image =
        dib(r, rec.offBmiSrc, rec.cbBmiSrc, rec.offBitsSrc, rec.cbBitsSrc, rec.iUsageSrc);
    if (image.isNull())
        return;
    // The source's y counts from the bottom row of a bottom-up bitmap.
    const double top = double(image.height()) - rec.Src.y - double(rec.cSrc.y);
    drawBitmap(QRectF(rec.Dest.x, rec.Dest.y, rec.cDest.x, rec.cDest.y), image,
               QRectF(rec.Src.x, top, rec.cSrc.x, rec.cSrc.y), rec.dwRop, 1);
}

void EmfPlayback::setDiBitsToDevice(ByteView r)
{
    const auto rec = fixedPart<U_EMRSETDIBITSTODEVICE>(r);
    const QImage image =
        dib(r, rec.offBmiSrc, rec.cbBmiSrc, rec.offBitsSrc, rec.cbBitsSrc, rec.iUsageSrc);
    if (image.isNull())
        return;
    const double top = double(image.height()) - rec.Src.y - double(rec.cSrc.y);
    // The destination takes the source extent, so the bits are drawn unscaled. A plain copy is
    // used instead of the record's raster operation.
    drawBitmap(QRectF(rec.Dest.x, rec.Dest.y, rec.cSrc.x, rec.cSrc.y), image,
               QRectF(rec.Src.x, top, rec.cSrc.x, rec.cSrc.y), U_SRCCOPY, 1);
}

void EmfPlayback::alphaBlend(ByteView r)
{
    const auto rec = fixedPart<U_EMRALPHABLEND>(r);
    // With per-pixel source alpha, the fourth byte of 32-bit pixels is kept as premultiplied
    // alpha. The constant alpha becomes the opacity, so a Global of 128 draws at about 0.5.
    const bool sourceAlpha = rec.Blend.Op == U_AC_SRC_ALPHA;
    const QImage image =
        dib(r, rec.offBmiSrc, rec.cbBmiSrc, rec.offBitsSrc, rec.cbBitsSrc, rec.iUsageSrc,
            sourceAlpha ? DibDecoder::Alpha::Premultiplied : DibDecoder::Alpha::Ignore);
    drawBitmap(QRectF(rec.Dest.x, rec.Dest.y, rec.cDest.x, rec.cDest.y), image,
               QRectF(rec.Src.x, rec.Src.y, rec.cSrc.x, rec.cSrc.y), U_SRCCOPY,
               rec.Blend.Global / 255.0);
}

} // namespace tfx::emf
