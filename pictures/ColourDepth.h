#pragma once

namespace tfx {

// The colour depth a picture is decoded for: a JPEG becomes 24-bit colour on a true-colour screen
// and an 8-bit picture with a 236-colour palette on a screen of 8 bits per pixel or fewer.
enum class ColourDepth
{
    TrueColour,
    Palette8
};

constexpr ColourDepth colourDepthForScreen(int bitsPerPixel)
{
    return bitsPerPixel <= 8 ? ColourDepth::Palette8 : ColourDepth::TrueColour;
}

} // namespace tfx
