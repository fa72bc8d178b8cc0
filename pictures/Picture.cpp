/*
 * Wraps one shared Graphic chosen by format and passes every query on to it; when no Graphic is
 * held, each query answers as an empty picture. loadFromFile turns the extension into a format,
 * refuses an oversized file before reading it, reads the bytes whole and hands them to fromData,
 * which dispatches to that format's loader. If any step throws, no Picture is built. render makes
 * a transparent premultiplied image and fills it through the same draw path a window uses.
 */
#include "Picture.h"

#include "BitmapFile.h"
#include "Exception.h"
#include "Graphic.h"
#include "IconFile.h"
#include "JpegGraphic.h"
#include "MetafileGraphic.h"
#include "PictureLimits.h"
#include "SharedReadFile.h"

#include <QPainter>

namespace tfx {

Picture::Picture() = default;

Picture::Picture(std::shared_ptr<const Graphic> graphic) : m_graphic(std::move(graphic)) {}

Picture Picture::loadFromFile(const QString& path)
{
    // The extension matches without regard to case, so "JPG" works. A path with no full stop after
    // its last separator gives an empty extension, hence Unknown, and fails before the file is
    // opened.
    const QString extension = pictureExtension(path);
    const PictureFormat format = pictureFormatForExtension(extension);
    if (format == PictureFormat::Unknown)
        throw EInvalidGraphic(
            QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    SharedReadFile file(path);
    // The size recorded at open is checked, so a file over 1 << 30 bytes is refused before any
    // allocation; the shift by 20 shows that limit as 1024 MB.
    if (file.size() > PictureLimits::kMaxFileBytes) {
        throw EInvalidGraphic(QStringLiteral("Picture file is too large (%1 bytes; at most %2 MB)")
                                  .arg(file.size())
                                  .arg(PictureLimits::kMaxFileBytes >> 20));
    }
    const QByteArray data = file.readAll();
    return fromData(format, data);
}

Picture Picture::fromData(PictureFormat format, const QByteArray& data)
{
    switch (format) {
    case PictureFormat::Bitmap:
        return Picture(BitmapFile::load(data));
    case PictureFormat::Icon:
        return Picture(IconFile::load(data));
    case PictureFormat::Metafile:
    // Both metafile formats go to the same loader.
    case PictureFormat::EnhancedMetafile:
        return Picture(MetafileGraphic::load(data));
    case PictureFormat::Jpeg:
        return Picture(JpegGraphic::load(data));
    case PictureFormat::Unknown:
        break;
    }
    // Unknown falls out of the switch to here. No extension is known at this point, so the message
    // shows none.
    throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.)"));
}

PictureKind Picture::kind() const
{
    // The queries below answer as an empty picture when nothing is held: kind None, size 0 x 0, a
    // null image, and no drawing.
    return m_graphic ? m_graphic->kind() : PictureKind::None;
}

bool Picture::isEmpty() const
{
    return !m_graphic || m_graphic->isEmpty();
}

QSize Picture::size() const
{
    return m_graphic ? m_graphic->size() : QSize(0, 0);
}

void Picture::decode(ColourDepth depth) const
{
    if (m_graphic)
        m_graphic->decode(depth);
}

QImage Picture::image(ColourDepth depth) const
{
    return m_graphic ? m_graphic->image(depth) : QImage();
}

void Picture::draw(QPainter& painter, const QRect& target, ColourDepth depth) const
{
    if (m_graphic)
        m_graphic->draw(painter, target, depth);
}

QImage Picture::render(QSize size, ColourDepth depth) const
{
    // Throws before allocating when the size is over the pixel limit. For example, 20000 x 10000
    // is 200 megapixels and is refused; a negative side fails too.
    PictureLimits::checkPixels(size.width(), size.height());
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // A side of zero passes the check but gives a null image, which is returned unpainted.
    if (result.isNull())
        return result;
    // A new QImage holds undefined pixels, so it is cleared first; anything the picture does not
    // paint stays transparent.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    draw(painter, result.rect(), depth);
    return result;
}

} // namespace tfx
