#pragma once

#include "ByteView.h"

#include <QRectF>

#include <uemf.h>

#include <algorithm>
#include <cstring>

namespace tfx::emf {

// The fixed part of a record as libuemf lays it out; a short record leaves the rest zero.
template <typename T> T fixedPart(ByteView record)
{
    T value;
    std::memset(&value, 0, sizeof value);
    std::memcpy(&value, record.data(), std::min<size_t>(sizeof value, size_t(record.size())));
    return value;
}

inline QRectF rectOf(const U_RECTL& r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized();
}

inline quint32 colorRef(const U_COLORREF& c)
{
    return quint32(c.Red) | (quint32(c.Green) << 8) | (quint32(c.Blue) << 16);
}

} // namespace tfx::emf
