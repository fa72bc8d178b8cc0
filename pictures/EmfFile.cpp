/*
 * Recognises and checks enhanced metafiles before playback. hasSignature looks only at the first
 * record's type and the signature field. parse then reads the header facts, bounds the data to the
 * length the header declares, and walks every record through Records, which throws on any record
 * that leaves that length. The first record must be the header and no other record may be one.
 * Each record the player draws from must pass libuemf's validator, and an end-of-file record must
 * appear; otherwise parse raises InvalidPictureData through damaged.
 */
#include "EmfFile.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <cstring>
#include <vector>

namespace tfx {

namespace {

constexpr quint32 kEmfSignature = 0x464D4520; // " EMF"
// parse reads header fields up to the 32-bit value at offset 84, so a shorter header cannot hold
// them.
constexpr qint64 kMinHeaderBytes = 88;

[[noreturn]] void damaged()
{
    throw InvalidPictureData("damaged metafile");
}

// The records the player draws from; these are checked with libuemf's validators.
bool played(quint32 type)
{
    switch (type) {
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYGON:
    case U_EMR_POLYLINE:
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYGON:
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTEXTEX:
    case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_SETPIXELV:
    case U_EMR_SETMAPMODE:
    case U_EMR_SETBKMODE:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETROP2:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR:
    case U_EMR_OFFSETCLIPRGN:
    case U_EMR_MOVETOEX:
    case U_EMR_EXCLUDECLIPRECT:
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX:
    case U_EMR_SAVEDC:
    case U_EMR_RESTOREDC:
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM:
    case U_EMR_SELECTOBJECT:
    case U_EMR_CREATEPEN:
    case U_EMR_CREATEBRUSHINDIRECT:
    case U_EMR_DELETEOBJECT:
    case U_EMR_ELLIPSE:
    case U_EMR_RECTANGLE:
    case U_EMR_ROUNDRECT:
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_LINETO:
    case U_EMR_ARCTO:
    case U_EMR_POLYDRAW:
    case U_EMR_SETARCDIRECTION:
    case U_EMR_BEGINPATH:
    case U_EMR_ENDPATH:
    case U_EMR_CLOSEFIGURE:
    case U_EMR_FILLPATH:
    case U_EMR_STROKEANDFILLPATH:
    case U_EMR_STROKEPATH:
    case U_EMR_SELECTCLIPPATH:
    case U_EMR_ABORTPATH:
    case U_EMR_FILLRGN:
    case U_EMR_FRAMERGN:
    case U_EMR_PAINTRGN:
    case U_EMR_EXTSELECTCLIPRGN:
    case U_EMR_BITBLT:
    case U_EMR_STRETCHBLT:
    case U_EMR_SETDIBITSTODEVICE:
    case U_EMR_STRETCHDIBITS:
    case U_EMR_EXTCREATEFONTINDIRECTW:
    case U_EMR_EXTTEXTOUTA:
    case U_EMR_EXTTEXTOUTW:
    case U_EMR_POLYBEZIER16:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYBEZIERTO16:
    case U_EMR_POLYLINETO16:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON16:
    case U_EMR_POLYDRAW16:
    case U_EMR_CREATEMONOBRUSH:
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_EXTCREATEPEN:
    case U_EMR_ALPHABLEND:
        return true;
    default:
        return false;
    }
}

// libuemf's validators read the record in place and may look a few bytes past a short record,
// so they get an aligned, zero-padded copy.
bool validRecord(ByteView record)
{
    // The record size is a multiple of four, so size / 4 words hold the whole record, and 16 more
    // words add 64 zero bytes of padding. A 20-byte record gets 21 words, which is 84 bytes.
    std::vector<quint32> copy(size_t(record.size() / 4) + 16, 0);
    std::memcpy(copy.data(), record.data(), size_t(record.size()));
    return U_emf_record_safe(reinterpret_cast<const char*>(copy.data())) != 0;
}

} // namespace

bool EmfFile::hasSignature(ByteView data)
{
    return data.contains(0, kMinHeaderBytes) && data.u32(0) == U_EMR_HEADER &&
           data.u32(40) == kEmfSignature;
}

bool EmfFile::Records::next(quint32& type, ByteView& record)
{
    // Reaching the exact end of the bounded data is the normal end of the walk.
    if (m_offset >= m_data.size())
        return false;
    if (!m_data.contains(m_offset, 8))
        damaged();
    type = m_data.u32(m_offset);
    const quint32 size = m_data.u32(m_offset + 4);
    // A size under 8 cannot hold the type and size fields themselves and would stall the walk.
    // Requiring at least 8 keeps the offset advancing on every call.
    if (size < 8 || size % 4 != 0 || !m_data.contains(m_offset, size))
        damaged();
    record = m_data.mid(m_offset, size);
    m_offset += size;
    return true;
}

EmfHeader EmfFile::parse(ByteView data)
{
    if (!hasSignature(data))
        damaged();
    const quint32 headerSize = data.u32(4);
    if (headerSize < kMinHeaderBytes || !data.contains(0, headerSize))
        damaged();
    EmfHeader header;
    header.bounds = QRect(QPoint(data.i32(8), data.i32(12)), QPoint(data.i32(16), data.i32(20)));
    header.frame = QRect(QPoint(data.i32(24), data.i32(28)), QPoint(data.i32(32), data.i32(36)));
    header.bytes = data.u32(48);
    header.handles = data.u16(56);
    const qint32 deviceX = data.i32(72), deviceY = data.i32(76);
    const qint32 mmX = data.i32(80), mmY = data.i32(84);
    // Resolution of the reference device in pixels per millimetre. When any of the four fields is
    // zero or negative, 96 dpi is assumed, about 3.78 pixels per millimetre.
    header.pixelsPerMm = (deviceX > 0 && deviceY > 0 && mmX > 0 && mmY > 0)
                             ? QSizeF(double(deviceX) / mmX, double(deviceY) / mmY)
                             : QSizeF(96 / 25.4, 96 / 25.4);
    // The declared length must cover the header and fit in the data; Records never reads past it.
    if (header.bytes < headerSize || header.bytes > data.size())
        damaged();

    Records records(data, header.bytes);
    quint32 type = 0;
    ByteView record;
    bool first = true;
    while (records.next(type, record)) {
        // first is true only for the first record. This rejects a metafile that does not start
        // with a header, and one that has a second header.
        if (first != (type == U_EMR_HEADER))
            damaged();
        first = false;
        if (played(type) && !validRecord(record))
            damaged();
        // Records after the end-of-file record are neither framed nor validated.
        if (type == U_EMR_EOF)
            return header;
    }
    // The records ran out within the declared length without an end-of-file record.
    damaged();
}

} // namespace tfx
