/*
 * Checks the BM signature of the 14-byte file header, then hands the info header at byte 14 and
 * the pixels at the stored offset to DibDecoder.
 */
#include "BitmapFile.h"

#include "DibDecoder.h"
#include "Exception.h"
#include "RasterGraphic.h"

namespace tfx {

namespace {

constexpr qint64 kFileHeaderBytes = 14;

} // namespace

std::shared_ptr<const Graphic> BitmapFile::load(const QByteArray& data)
{
    if (data.isEmpty())
        return std::make_shared<RasterGraphic>(PictureKind::Bitmap, QImage());
    try {
        const ByteView file(data);
        if (file.size() < kFileHeaderBytes || file.u8(0) != 'B' || file.u8(1) != 'M')
            throw InvalidPictureData("not a bitmap file");
        const quint32 pixelsAt = file.u32(10);
        const DibInfo info = DibDecoder::parseInfo(file.from(kFileHeaderBytes));
        // The smallest info header, the 12-byte core one, follows the file header, so the pixels
        // cannot start before byte 26.
        if (pixelsAt < kFileHeaderBytes + 12)
            throw InvalidPictureData("pixels inside the header");
        const QImage image = DibDecoder::decodePixels(info, file.from(pixelsAt));
        return std::make_shared<RasterGraphic>(PictureKind::Bitmap, image);
    } catch (const InvalidPictureData&) {
        throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    }
}

} // namespace tfx
