#pragma once

class QWidget;

namespace tfx {

// Font sizes of the forms are character heights in pixels at 96 dpi, which a Designer form
// cannot hold: each widget that needs one carries a "pixelSize" property, applied here to the
// form and then to its widgets, so that a child's own size wins over the inherited one.
void applyFormPixelSizes(QWidget* form);

// Families the forms name that a Linux desktop does not have under that name. "Times New Roman"
// needs nothing: fontconfig maps it to the metric-compatible Liberation Serif.
void installFontSubstitutes();

} // namespace tfx
