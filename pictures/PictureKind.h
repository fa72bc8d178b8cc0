#pragma once

namespace tfx {

// What a loaded picture holds; None for a picture never loaded.
enum class PictureKind
{
    None,
    Bitmap,
    Icon,
    Metafile,
    Jpeg
};

} // namespace tfx
