/*
 * Loads an icon file by reading its directory and measuring each entry's image. It then decodes
 * only the entry with the largest area, with ties going to the deeper colour. An entry is either a
 * PNG stream or a DIB whose header height counts the colour bitmap and the mask together, so
 * describe halves that height. The chosen image becomes an ARGB32 raster graphic. Any
 * InvalidPictureData raised while loading is turned into EInvalidGraphic.
 */
#include "IconFile.h"

#include "DibDecoder.h"
#include "Exception.h"
#include "PictureLimits.h"
#include "RasterGraphic.h"

#include <QBuffer>
#include <QImageReader>

namespace tfx {

namespace {

// The header holds three 16-bit words: reserved, type and count. Each directory entry is 16 bytes,
// with the image's byte size at +8 and its offset at +12.
constexpr qint64 kDirectoryBytes = 6;
constexpr qint64 kEntryBytes = 16;
constexpr uchar kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

[[noreturn]] void invalid()
{
    throw InvalidPictureData("invalid icon");
}

bool isPng(ByteView image)
{
    if (image.size() < 8)
        return false;
    return std::memcmp(image.data(), kPngSignature, 8) == 0;
}

quint32 bigEndian32(ByteView view, qint64 at)
{
    return (quint32(view.u8(at)) << 24) | (quint32(view.u8(at + 1)) << 16) |
           (quint32(view.u8(at + 2)) << 8) | quint32(view.u8(at + 3));
}

struct Candidate
{
    ByteView data;
    qint64 width = 0;
    qint64 height = 0;
    int depth = 0;
};

// Measures an entry without decoding its pixels. PNG width and height come from the IHDR chunk at
// bytes 16 and 20, and PNG counts as depth 32. DIB heights are halved because they include the
// mask. Zero, negative and over-budget sizes are rejected here, so one bad entry fails the whole
// file even when a larger valid one exists.
Candidate describe(ByteView image)
{
    Candidate c;
    c.data = image;
    if (isPng(image)) {
        if (bigEndian32(image, 12) != 0x49484452) // IHDR
            invalid();
        c.width = bigEndian32(image, 16);
        c.height = bigEndian32(image, 20);
        c.depth = 32;
    } else {
        const DibInfo info = DibDecoder::parseInfo(image);
        c.width = info.width;
        c.height = info.height / 2;
        c.depth = info.bitCount;
    }
    if (c.width <= 0 || c.height <= 0)
        invalid();
    PictureLimits::checkPixels(c.width, c.height);
    return c;
}

// fromRawData does not copy, so Qt reads the PNG straight from the icon file's bytes, which
// outlive the read.
QImage decodePng(ByteView image, qint64 width, qint64 height)
{
    PictureLimits::checkPixels(width, height);
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(image.data()), image.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        invalid();
    return decoded.convertToFormat(QImage::Format_ARGB32);
}

// An icon bitmap: the colour (XOR) bitmap at half the header's height, then the 1-bit AND mask
// whose set bits are transparent. 32-bit colour carries its own alpha when any is non-zero.
QImage decodeDib(ByteView image)
{
    // Only uncompressed and bit-field bitmaps are accepted.
    DibInfo info = DibDecoder::parseInfo(image);
    if (info.compression != 0 && info.compression != 3)
        invalid();
    info.height /= 2;
    // Icon bitmaps must be stored bottom-up, so a top-down header is refused.
    if (info.height <= 0 || info.topDown)
        invalid();
    const int w = info.width;
    const int h = info.height;
    const ByteView colour = image.from(info.infoBytes);
    const qint64 colourBytes = DibDecoder::rowBytes(w, info.bitCount) * h;
    const qint64 maskRow = DibDecoder::rowBytes(w, 1);
    // The mask is only needed when 32-bit alpha is unused; hasMask just records whether its bytes
    // are present.
    const bool hasMask = colour.contains(colourBytes, maskRow * h);

    QImage result = DibDecoder::decodePixels(info, colour).convertToFormat(QImage::Format_ARGB32);
    bool alphaUsed = false;
    if (info.bitCount == 32) {
        const qint64 row32 = DibDecoder::rowBytes(w, 32);
        // Rows are stored bottom-up, so image row y reads stored row h-1-y, and byte 3 of each
        // 32-bit pixel is its alpha. A single non-zero alpha anywhere makes the stored alpha rule
        // every pixel, and the mask is then ignored.
        for (int y = 0; y < h && !alphaUsed; ++y) {
            for (int x = 0; x < w; ++x) {
                if (colour.u8(row32 * (h - 1 - y) + 4 * qint64(x) + 3) != 0) {
                    alphaUsed = true;
                    break;
                }
            }
        }
        if (alphaUsed) {
            for (int y = 0; y < h; ++y) {
                auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const int alpha = colour.u8(row32 * (h - 1 - y) + 4 * qint64(x) + 3);
                    line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
                }
            }
        }
    }
    if (!alphaUsed) {
        if (!hasMask)
            invalid();
        // Each mask row is rowBytes(w, 1) bytes, padded. Bit 7 of byte 0 is the leftmost pixel.
        // For example, x = 10 reads byte 1, bit 5.
        const ByteView mask = colour.mid(colourBytes, maskRow * h);
        for (int y = 0; y < h; ++y) {
            const uchar* bits = mask.data() + maskRow * (h - 1 - y);
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < w; ++x) {
                if ((bits[x >> 3] >> (7 - (x & 7))) & 1)
                    line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return result;
}

} // namespace

std::shared_ptr<const Graphic> IconFile::load(const QByteArray& data)
{
    try {
        const ByteView file(data);
        // A valid header has reserved word 0 and type 1. A count of 0 leaves nothing to show.
        if (file.u16(0) != 0 || file.u16(2) != 1)
            invalid();
        const int count = file.u16(4);
        if (count == 0)
            invalid();
        // The whole directory must fit in the file before any entry is read.
        file.require(kDirectoryBytes, kEntryBytes * count);
        // best starts at 0x0, and describe rejects empty sizes, so the first entry is always
        // taken. A later entry replaces it only with a larger area, or an equal area and a greater
        // depth. For example, 32x32 at 8 bits beats 16x16 at 32 bits (1024 > 256 pixels).
        Candidate best;
        for (int i = 0; i < count; ++i) {
            const qint64 entry = kDirectoryBytes + kEntryBytes * i;
            const quint32 bytes = file.u32(entry + 8);
            const quint32 offset = file.u32(entry + 12);
            const Candidate c = describe(file.mid(offset, bytes));
            const qint64 area = c.width * c.height;
            const qint64 bestArea = best.width * best.height;
            if (area > bestArea || (area == bestArea && c.depth > best.depth))
                best = c;
        }
        // Only the chosen entry is decoded, as PNG or DIB according to its leading bytes.
        const QImage image =
            isPng(best.data) ? decodePng(best.data, best.width, best.height) : decodeDib(best.data);
        return std::make_shared<RasterGraphic>(PictureKind::Icon, image);
    } catch (const InvalidPictureData&) {
        throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
    }
}

} // namespace tfx
