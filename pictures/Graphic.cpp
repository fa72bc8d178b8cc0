/*
 * Supplies the default picture behaviour: a picture is empty when its size has no area, and
 * decoding does nothing.
 */
#include "Graphic.h"

namespace tfx {

Graphic::~Graphic() = default;

bool Graphic::isEmpty() const
{
    return size().isEmpty();
}

void Graphic::decode(ColourDepth) const {}

} // namespace tfx
