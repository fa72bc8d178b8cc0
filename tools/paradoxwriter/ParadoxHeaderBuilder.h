#pragma once

#include "ParadoxHeaderPlan.h"

namespace tfx::paradox {

// Lays out the header of a Paradox file: the fixed part, the long-header block of data-like
// files from version 4 on, and the variable part (descriptors, table and field names, field
// numbers, sort-order and index names). Its size is a multiple of 2 KiB, or for a compact
// header the end of its content.
class ParadoxHeaderBuilder
{
public:
    explicit ParadoxHeaderBuilder(const ParadoxHeaderPlan& plan);

    QByteArray bytes() const { return m_bytes; }
    int headerSize() const { return int(m_bytes.size()); }
    // The end of the variable part, stored at 0x51.
    int usedBytes() const { return m_used; }

    static quint8 sortOrderCode(ParadoxSortOrder order);
    static QByteArray sortOrderName(ParadoxSortOrder order);

private:
    QByteArray m_bytes;
    int m_used = 0;
};

} // namespace tfx::paradox
