#pragma once

namespace tfx::sample {

// The outline a picture of a product shows.
enum class SampleGarmentShape
{
    None,
    Shirt,
    Blouse,
    Trousers,
    Shorts,
    Dress,
    Skirt,
    Jacket,
    Sock,
};

} // namespace tfx::sample
