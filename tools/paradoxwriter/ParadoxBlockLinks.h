#pragma once

#include <QtGlobal>

namespace tfx::paradox {

// The 6-byte header of a data block as writers set it: the next and previous blocks of the
// chain (0 at either end) and the offset of the last record, (records - 1) × recordSize.
inline void setBlockLinks(uchar* block, int next, int previous)
{
    block[0] = uchar(next), block[1] = uchar(next >> 8);
    block[2] = uchar(previous), block[3] = uchar(previous >> 8);
}

inline void setRecordsInBlock(uchar* block, int records, int recordSize)
{
    const quint16 last = quint16(qint16((records - 1) * recordSize));
    block[4] = uchar(last), block[5] = uchar(last >> 8);
}

} // namespace tfx::paradox
