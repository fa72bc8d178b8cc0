#pragma once

#include "ByteView.h"

#include <QRect>
#include <QSizeF>

namespace tfx {

// The header facts of an enhanced metafile that placing it needs.
struct EmfHeader
{
    QRect bounds;       // inclusive, reference-device pixels
    QRect frame;        // inclusive, hundredths of a millimetre
    QSizeF pixelsPerMm; // of the reference device
    int handles = 0;    // size of the object table
    qint64 bytes = 0;   // the metafile's own length
};

// Reading enhanced metafiles: the records are framed and, for the ones the player uses,
// checked with libuemf's record validators before anything draws.
class EmfFile
{
public:
    static bool hasSignature(ByteView data);
    // Raises InvalidPictureData for a damaged metafile: a bad header, a record that leaves the
    // file or fails its validator, or no end-of-file record.
    static EmfHeader parse(ByteView data);

    // Walks records one by one; each view covers exactly one record.
    class Records
    {
    public:
        Records(ByteView data, qint64 length) : m_data(data.upTo(0, length)) {}
        bool next(quint32& type, ByteView& record);

    private:
        ByteView m_data;
        qint64 m_offset = 0;
    };
};

} // namespace tfx
