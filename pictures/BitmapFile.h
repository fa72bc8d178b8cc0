#pragma once

#include "Graphic.h"

#include <QByteArray>

#include <memory>

namespace tfx {

// A Windows bitmap file (.bmp). A file of zero length is an empty picture; anything else that is
// not a valid bitmap raises EInvalidGraphic "Bitmap image is not valid".
class BitmapFile
{
public:
    static std::shared_ptr<const Graphic> load(const QByteArray& data);
};

} // namespace tfx
