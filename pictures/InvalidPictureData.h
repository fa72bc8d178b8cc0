#pragma once

#include <stdexcept>

namespace tfx {

// Raised inside the decoders for content that is not what its format requires; each loader turns
// it into its format's EInvalidGraphic message.
class InvalidPictureData : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace tfx
