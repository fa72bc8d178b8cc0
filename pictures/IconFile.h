#pragma once

#include "Graphic.h"

#include <QByteArray>

#include <memory>

namespace tfx {

// A Windows icon file (.ico). The best image of the file is shown: the largest, and among those
// the deepest colour. Anything that is not a valid icon raises EInvalidGraphic
// "Icon image is not valid".
class IconFile
{
public:
    static std::shared_ptr<const Graphic> load(const QByteArray& data);
};

} // namespace tfx
