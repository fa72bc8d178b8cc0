/*
 * Scans a metafile's bytes once, without libwmf, for the frame settings WmfSetup holds, and turns
 * them into a picture size at 96 pixels per inch. read steps over the optional placeable header
 * and the metafile header, then walks the records by their word counts. On the way it keeps the
 * first window extent, viewport extent and mapping mode, and rewrites viewport-origin records in
 * the playable copy. windowSize then converts the window extent to pixels using the mapping mode.
 */
#include "WmfSetup.h"

#include "ByteView.h"

#include <cmath>

namespace tfx {

namespace {

// Compared with the first four bytes; when it matches, a 22-byte placeable header comes before the
// metafile header.
constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr qint64 kPlaceableBytes = 22;
// Minimum length of the metafile header; its own size in words, at offset 2, decides where the
// first record starts.
constexpr qint64 kHeaderBytes = 18;

// Record function codes as they sit in bytes 4 and 5 of each record.
enum : quint16
{
    kSetRelAbs = 0x0105, // a record Windows ignores
    kSetMapMode = 0x0103,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kScaleWindowExt = 0x0410,
};

enum
{
    kMmText = 1,
    kMmLoMetric = 2,
    kMmHiMetric = 3,
    kMmLoEnglish = 4,
    kMmHiEnglish = 5,
    kMmTwips = 6,
    kMmIsotropic = 7,
    kMmAnisotropic = 8,
};

} // namespace

WmfSetup WmfSetup::read(const QByteArray& data)
{
    WmfSetup setup;
    setup.playable = data;
    const ByteView bytes(data);
    qint64 at = 0;
    if (bytes.contains(0, kPlaceableBytes) && bytes.u32(0) == kPlaceableKey) {
        setup.placeable = true;
        setup.bounds =
            QRectF(QPointF(bytes.i16(6), bytes.i16(8)), QPointF(bytes.i16(10), bytes.i16(12)))
                .normalized();
        at = kPlaceableBytes;
    }
    if (!bytes.contains(at, kHeaderBytes))
        return setup;
    // The header's size field counts 16-bit words, so a value of 9 puts the first record 18 bytes
    // on.
    at += qint64(bytes.u16(at + 2)) * 2;
    bool mapModeSet = false;
    while (bytes.contains(at, 6)) {
        const qint64 words = bytes.u32(at);
        const quint16 function = bytes.u16(at + 4);
        // A record is a 32-bit size in words, a 16-bit function and its parameters. The walk ends
        // at function zero, at a size under the three-word minimum, or at a record running past
        // the data, so no later record is looked at.
        if (words < 3 || function == 0 || !bytes.contains(at, words * 2))
            break;
        // Parameters missing from a short record read as 0 instead of reaching past the record.
        const auto param = [&](int i) { return i < words - 3 ? bytes.i16(at + 6 + 2 * i) : 0; };
        switch (function) {
        case kSetMapMode:
            // Only the first mapping mode counts; later ones are passed over.
            if (!mapModeSet)
                setup.mapMode = param(0);
            mapModeSet = true;
            break;
        case kSetWindowOrg:
        case kOffsetWindowOrg:
            setup.windowOrgSet = true;
            break;
        case kSetWindowExt:
            if (!setup.windowExtSet)
                setup.windowExt = QSizeF(param(1), param(0));
            setup.windowExtSet = true;
            break;
        // The scaled extent is not worked out; the flag alone marks that the records set a window.
        case kScaleWindowExt:
            setup.windowExtSet = true;
            break;
        case kSetViewportExt:
            if (setup.viewportExt.isEmpty())
                setup.viewportExt = QSizeF(std::abs(param(1)), std::abs(param(0)));
            break;
        case kSetViewportOrg:
        case kOffsetViewportOrg:
            // Overwrites this record's function, low byte first, with the no-op code in the
            // playable copy only. This keeps libwmf's viewport origin at zero; the parameters
            // stay, and the walk still steps by the record's size.
            setup.playable[at + 4] = char(kSetRelAbs & 0xff);
            setup.playable[at + 5] = char(kSetRelAbs >> 8);
            break;
        default:
            break;
        }
        at += words * 2;
    }
    return setup;
}

QSize WmfSetup::windowSize() const
{
    // No window extent, or a zero side, gives an empty QSize.
    if (!windowExtSet || windowExt.width() == 0 || windowExt.height() == 0)
        return QSize();
    const double width = std::abs(windowExt.width());
    const double height = std::abs(windowExt.height());
    double unitsPerInch = 96; // MM_TEXT: a unit is a pixel
    switch (mapMode) {
    // Fixed-unit modes scale by their units per inch: 2000 by 1500 at 254 units per inch gives 756
    // by 567 pixels.
    case kMmLoMetric:
        unitsPerInch = 254;
        break;
    case kMmHiMetric:
        unitsPerInch = 2540;
        break;
    case kMmLoEnglish:
        unitsPerInch = 100;
        break;
    case kMmHiEnglish:
        unitsPerInch = 1000;
        break;
    case kMmTwips:
        unitsPerInch = 1440;
        break;
    case kMmIsotropic:
    case kMmAnisotropic:
        // A window of 1000 by 500 with a viewport of 200 by 100 gives both scales 0.2, so 200 by
        // 100 pixels.
        if (!viewportExt.isEmpty()) {
            // The viewport is in device pixels; isotropic units are as wide as they are high.
            double sx = viewportExt.width() / width;
            double sy = viewportExt.height() / height;
            if (mapMode == kMmIsotropic)
                sx = sy = std::min(sx, sy);
            return QSize(qMax(1, qRound(width * sx)), qMax(1, qRound(height * sy)));
        }
        // No device size at all: libwmf's own guess of points or twips.
        unitsPerInch = width * height < 1024.0 * 1024.0 ? 72 : 1440;
        break;
    default:
        break;
    }
    // qMax keeps each side at least one pixel, so a tiny extent still yields a non-empty size.
    return QSize(qMax(1, qRound(width * 96 / unitsPerInch)),
                 qMax(1, qRound(height * 96 / unitsPerInch)));
}

} // namespace tfx
