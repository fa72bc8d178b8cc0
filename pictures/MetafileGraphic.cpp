/*
 * Loads a metafile by its content: an EMF signature selects header parsing and a size taken from
 * the frame, and anything else is scanned as a WMF. The raw bytes are kept and replayed by the
 * matching player on every draw. image draws into a transparent ARGB image of the picture's size.
 */
#include "MetafileGraphic.h"

#include "EmfPlayer.h"
#include "Exception.h"
#include "PictureLimits.h"

#include <QPainter>

namespace tfx {

namespace {

// The frame in hundredths of a millimetre at the screen's 96 pixels per inch, rounded.
int frameToPixels(qint64 hundredthsOfMm)
{
    // Adding 1270 rounds to the nearest pixel. For example, a 2540 frame gives (2540*96+1270)/2540
    // = 96 pixels. The result is capped at 2^24.
    const qint64 pixels = (std::abs(hundredthsOfMm) * 96 + 1270) / 2540;
    return int(qMin<qint64>(pixels, 1 << 24));
}

} // namespace

std::shared_ptr<const Graphic> MetafileGraphic::load(const QByteArray& data)
{
    std::shared_ptr<MetafileGraphic> graphic(new MetafileGraphic);
    graphic->m_data = data;
    try {
        const ByteView bytes(data);
        if (EmfFile::hasSignature(bytes)) {
            graphic->m_enhanced = true;
            graphic->m_emf = EmfFile::parse(bytes);
            const QRect& frame = graphic->m_emf.frame;
            // The extents are subtracted in 64 bits so extreme frame coordinates cannot overflow.
            graphic->m_size = QSize(frameToPixels(qint64(frame.right()) - frame.left()),
                                    frameToPixels(qint64(frame.bottom()) - frame.top()));
        } else {
            graphic->m_wmf = WmfFile::scan(data);
            graphic->m_size = graphic->m_wmf.size;
        }
    } catch (const InvalidPictureData&) {
        throw EInvalidGraphic(QStringLiteral("Metafile is not valid"));
    }
    return graphic;
}

QImage MetafileGraphic::image(ColourDepth depth) const
{
    // The pixel budget is checked before allocating. A null image, such as one of zero size, is
    // returned unpainted.
    PictureLimits::checkPixels(m_size.width(), m_size.height());
    QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, image.rect(), depth);
    return image;
}

void MetafileGraphic::draw(QPainter& painter, const QRect& target, ColourDepth) const
{
    if (target.isEmpty())
        return;
    const QRectF area(target);
    if (m_enhanced)
        EmfPlayer::play(ByteView(m_data), m_emf, painter, area);
    else
        WmfFile::play(m_wmf, painter, area);
}

} // namespace tfx
