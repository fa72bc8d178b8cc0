/*
 * Decodes device-independent bitmaps in two steps. parseInfo checks an OS/2 1.x, OS/2 2.x or
 * Windows header, with its bit masks and colour table, and fills a DibInfo. decodePixels then
 * turns the pixel bytes into a QImage, either uncompressed or run-length coded. decodePacked does
 * both steps for a header, a table and pixels that lie back to back.
 */
#include "DibDecoder.h"

#include "PictureLimits.h"

#include <bit>
#include <cstring>
#include <limits>

namespace tfx {

namespace {

enum : quint32
{
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

[[noreturn]] void invalid()
{
    throw InvalidPictureData("invalid bitmap");
}

// One colour channel described by a bit mask, scaled to eight bits.
struct Channel
{
    // The shift is the number of trailing zeros, and the width is the run of ones above them:
    // 0x03e0 gives shift 5 and 5 bits. Only that lowest run counts, and a zero mask gives a
    // channel that always reads 0.
    explicit Channel(quint32 mask)
        : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0),
          m_bits(mask ? std::countr_one(mask >> m_shift) : 0)
    {}
    int operator()(quint32 pixel) const
    {
        if (m_bits == 0)
            return 0;
        // A full 32-bit mask would make 1u << 32 undefined, hence the all-ones case.
        const quint32 value =
            ((pixel & m_mask) >> m_shift) & ((m_bits >= 32) ? ~0u : ((1u << m_bits) - 1));
        // Channels of 8 bits or more keep their top eight bits. Narrower channels are stretched to
        // 0–255, so a 5-bit 31 becomes 255 and a 5-bit 16 becomes 16 * 255 / 31 = 131.
        if (m_bits >= 8)
            return int(value >> (m_bits - 8));
        return int(value * 255 / ((1u << m_bits) - 1));
    }

private:
    quint32 m_mask;
    int m_shift;
    int m_bits;
};

constexpr quint32 kCoreHeader = 12;

// OS/2 2.x headers run from 16 to 64 bytes, ending after any of their fields; the sizes of
// the Windows headers within that range (40, 52, 56) are read as Windows headers.
bool isOs2InfoHeader(quint32 size)
{
    return size >= 16 && size <= 64 && size % 2 == 0 && size != 40 && size != 52 && size != 56;
}

bool validBitCount(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

qint64 DibDecoder::rowBytes(int width, int bitCount)
{
    // Rows are padded to whole 32-bit words: 5 pixels at 24 bits need 15 bytes but take (120 + 31)
    // / 32 * 4 = 16.
    return ((qint64(width) * bitCount + 31) / 32) * 4;
}

DibInfo DibDecoder::parseInfo(ByteView view, ColourTable table)
{
    DibInfo info;
    // The header size alone picks the layout: 12 is the core header, the OS/2 2.x sizes and 40,
    // 52, 56, 108 and 124 are the longer one, and any other size is refused.
    const quint32 headerSize = view.u32(0);
    const bool core = headerSize == kCoreHeader;
    const bool os2 = isOs2InfoHeader(headerSize);
    qint64 entryBytes = 4;
    quint32 coloursUsed = 0;
    if (core) {
        // OS/2 1.x: 16-bit width, height, planes and bit count; RGB triples in the colour table.
        view.require(0, kCoreHeader);
        info.width = view.u16(4);
        info.height = view.u16(6);
        info.bitCount = view.u16(10);
        entryBytes = 3;
        // Core bitmaps accept only 1, 4, 8 and 24 bits; 16 and 32 are refused here, and other
        // counts by the check after the branch.
        if (info.bitCount == 16 || info.bitCount == 32)
            invalid();
    } else if (os2 || headerSize == 40 || headerSize == 52 || headerSize == 56 ||
               headerSize == 108 || headerSize == 124) {
        // The Windows headers and OS/2 2.x share their first fields; an OS/2 header may end
        // after any of them, leaving the rest at zero.
        view.require(0, headerSize);
        const qint32 width = view.i32(4);
        const qint32 height = view.i32(8);
        // A negative height marks rows stored top-down; INT_MIN is refused because negating it
        // overflows.
        if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
            invalid();
        info.width = width;
        info.height = height < 0 ? -height : height;
        info.topDown = height < 0;
        info.bitCount = view.u16(14);
        // Fields beyond the header's length are not read: a 16-byte OS/2 header leaves coloursUsed
        // at 0, so a full colour table is expected.
        if (headerSize >= 20)
            info.compression = view.u32(16);
        if (headerSize >= 36)
            coloursUsed = view.u32(32);
    } else {
        invalid();
    }
    if (info.width <= 0 || info.height <= 0 || !validBitCount(info.bitCount))
        invalid();

    const quint32 c = info.compression;
    // OS/2 2.x has no bit fields: its compression 3 is Huffman coding, 4 run-length 24 bits.
    const bool bitFields = !os2 && (c == kBitFields || c == kAlphaBitFields);
    // Allowed pairings are plain RGB at any depth, RLE8 only at 8 bits, RLE4 only at 4 bits, and
    // bit fields only at 16 or 32 bits on a Windows header.
    if (!(c == kRgb || (c == kRle8 && info.bitCount == 8) || (c == kRle4 && info.bitCount == 4) ||
          (bitFields && (info.bitCount == 16 || info.bitCount == 32))))
        invalid();
    // Run-length rows are placed from the bottom up, so top-down RLE is refused.
    if ((c == kRle8 || c == kRle4) && info.topDown)
        invalid();
    PictureLimits::checkPixels(info.width, info.height);

    qint64 offset = headerSize;
    if (bitFields) {
        // Headers of 52 bytes or more hold the masks at bytes 40–51. A 40-byte header is followed
        // by three masks, or by 16 bytes of masks for alpha bit fields, and the colour table comes
        // after them.
        if (headerSize >= 52) {
            info.masks[0] = view.u32(40);
            info.masks[1] = view.u32(44);
            info.masks[2] = view.u32(48);
        } else {
            info.masks[0] = view.u32(offset);
            info.masks[1] = view.u32(offset + 4);
            info.masks[2] = view.u32(offset + 8);
            offset += c == kAlphaBitFields ? 16 : 12;
        }
    } else if (info.bitCount == 16) {
        // Without bit fields, 16 bits are 5-5-5 with the top bit unused, and 32 bits hold blue,
        // green and red in the low three bytes.
        info.masks[0] = 0x7c00;
        info.masks[1] = 0x03e0;
        info.masks[2] = 0x001f;
    } else if (info.bitCount == 32) {
        info.masks[0] = 0x00ff0000;
        info.masks[1] = 0x0000ff00;
        info.masks[2] = 0x000000ff;
    }

    // At 8 bits or fewer the table holds at most 2^bitCount entries, which is 256 at 8 bits when
    // coloursUsed is 0. Deeper bitmaps have no table unless coloursUsed names one, and that table
    // is skipped, not read.
    const qint64 maxColours = info.bitCount <= 8 ? (qint64(1) << info.bitCount) : 0;
    qint64 colours = coloursUsed ? qint64(coloursUsed) : maxColours;
    if (info.bitCount <= 8 && colours > maxColours)
        invalid();
    // Palette indices are 16-bit entries, and their low byte becomes a grey level.
    if (table == ColourTable::PaletteIndices)
        entryBytes = 2;
    const qint64 tableBytes = colours * entryBytes;
    view.require(offset, tableBytes);
    if (info.bitCount <= 8) {
        // Entries beyond the table stay black, so pixel indices that the table does not reach
        // still map to a colour.
        info.palette.fill(qRgb(0, 0, 0), 256);
        for (qint64 i = 0; i < colours; ++i) {
            const qint64 at = offset + i * entryBytes;
            if (table == ColourTable::PaletteIndices) {
                const int index = view.u16(at) & 0xff;
                info.palette[i] = qRgb(index, index, index);
            } else {
                info.palette[i] = qRgb(view.u8(at + 2), view.u8(at + 1), view.u8(at));
            }
        }
    }
    info.infoBytes = offset + tableBytes;
    return info;
}

QImage DibDecoder::decodePixels(const DibInfo& info, ByteView bits, Alpha alpha)
{
    if (info.compression == kRle8 || info.compression == kRle4)
        return decodeRunLength(info, bits);
    return decodeUncompressed(info, bits, alpha);
}

QImage DibDecoder::decodePacked(ByteView packed, ColourTable table)
{
    const DibInfo info = parseInfo(packed, table);
    return decodePixels(info, packed.from(info.infoBytes));
}

QImage DibDecoder::decodeUncompressed(const DibInfo& info, ByteView bits, Alpha alpha)
{
    const qint64 stride = rowBytes(info.width, info.bitCount);
    // Dividing the available bytes by the row size, instead of multiplying the height by it, keeps
    // this check from overflowing. Bytes after the last row are ignored.
    if (stride > 0 && qint64(info.height) > bits.size() / stride)
        invalid();
    const bool indexed = info.bitCount <= 8;
    // Only plain 32-bit RGB keeps its fourth byte as alpha, and only when the caller asks for it.
    // Every other image is opaque.
    const bool keepAlpha =
        alpha == Alpha::Premultiplied && info.bitCount == 32 && info.compression == kRgb;
    QImage image(info.width, info.height,
                 indexed
                     ? QImage::Format_Indexed8
                     : (keepAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32));
    if (image.isNull())
        throw InvalidPictureData("out of memory");
    if (indexed)
        image.setColorTable(info.palette);
    const Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]);
    for (int row = 0; row < info.height; ++row) {
        const uchar* in = bits.data() + stride * row;
        const int y = info.topDown ? row : info.height - 1 - row;
        uchar* out = image.scanLine(y);
        auto* rgb = reinterpret_cast<QRgb*>(out);
        switch (info.bitCount) {
        case 1:
            for (int x = 0; x < info.width; ++x)
                out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            for (int x = 0; x < info.width; ++x)
                out[x] = (x & 1) ? (in[x >> 1] & 0x0f) : (in[x >> 1] >> 4);
            break;
        case 8:
            std::memcpy(out, in, size_t(info.width));
            break;
        case 16:
            for (int x = 0; x < info.width; ++x) {
                const quint32 p = quint32(in[2 * x]) | (quint32(in[2 * x + 1]) << 8);
                rgb[x] = qRgb(red(p), green(p), blue(p));
            }
            break;
        case 24:
            for (int x = 0; x < info.width; ++x)
                rgb[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
            break;
        case 32:
            if (keepAlpha) {
                for (int x = 0; x < info.width; ++x) {
                    const uchar* p4 = in + 4 * x;
                    const int a = p4[3];
                    rgb[x] =
                        qRgba(qMin<int>(p4[2], a), qMin<int>(p4[1], a), qMin<int>(p4[0], a), a);
                }
                break;
            }
            for (int x = 0; x < info.width; ++x) {
                const uchar* p4 = in + 4 * x;
                const quint32 p = quint32(p4[0]) | (quint32(p4[1]) << 8) | (quint32(p4[2]) << 16) |
                                  (quint32(p4[3]) << 24);
                rgb[x] = qRgb(red(p), green(p), blue(p));
            }
            break;
        }
    }
    return image;
}

QImage DibDecoder::decodeRunLength(const DibInfo& info, ByteView bits)
{
    QImage image(info.width, info.height, QImage::Format_Indexed8);
    if (image.isNull())
        throw InvalidPictureData("out of memory");
    image.setColorTable(info.palette);
    // Index 0 fills every pixel the codes never set, such as those skipped by a delta or left when
    // a line ends early.
    image.fill(0);
    const bool fourBits = info.compression == kRle4;
    qint64 x = 0;
    qint64 row = 0; // counted from the bottom
    auto put = [&](int index) {
        // Pixels past the right edge or above the top are dropped, but x still advances.
        if (x < info.width && row < info.height)
            image.scanLine(int(info.height - 1 - row))[x] = uchar(index);
        ++x;
    };
    qint64 pos = 0;
    const qint64 size = bits.size();
    for (;;) {
        // Reaching the top row ends decoding even without an end-of-bitmap mark.
        if (row >= info.height)
            break;
        if (pos + 2 > size)
            invalid(); // ended before the end-of-bitmap mark
        const int count = bits.u8(pos);
        const int value = bits.u8(pos + 1);
        pos += 2;
        // An encoded run repeats one byte. In RLE8 the run is count copies of value. In RLE4 the
        // two nibbles alternate, high nibble first, so count 5 of 0x12 gives 1, 2, 1, 2, 1.
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(fourBits ? ((i & 1) ? (value & 0x0f) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++row;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (pos + 2 > size)
                invalid();
            x += bits.u8(pos);
            row += bits.u8(pos + 1);
            pos += 2;
        } else { // absolute run, padded to a 16-bit boundary
            // An absolute run holds value pixels, two per byte in RLE4, and its length is padded
            // to an even number of bytes: five 4-bit pixels take 3 bytes, and pos advances by 4.
            const qint64 bytes = fourBits ? (value + 1) / 2 : value;
            const qint64 padded = (bytes + 1) & ~qint64(1);
            if (pos + bytes > size)
                invalid();
            for (int i = 0; i < value; ++i) {
                const int byte = bits.u8(pos + (fourBits ? i / 2 : i));
                put(fourBits ? ((i & 1) ? (byte & 0x0f) : (byte >> 4)) : byte);
            }
            pos += padded;
        }
    }
    return image;
}

} // namespace tfx
