#pragma once

#include "PictureFormat.h"

#include <cstddef>
#include <cstdint>

namespace tfx::fuzz {

// Loads the bytes as a picture of the format and draws it every way the program does: decoded
// for both screen depths, reduced into a small area and enlarged into a preview. Only the
// program's own errors may come out; anything else is a finding.
void exercisePicture(PictureFormat format, const uint8_t* data, size_t size);

} // namespace tfx::fuzz
