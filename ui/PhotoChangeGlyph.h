#pragma once

#include <QImage>

namespace tfx {

// The glyph bitmap of the change-photo button: 32x16, two 16x16 images side by side (normal,
// disabled), a framed landscape photo with a green arrow swapping it. The bottom-left pixel
// holds the transparent colour.
QImage photoChangeGlyph();

} // namespace tfx
