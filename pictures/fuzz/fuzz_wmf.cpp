/*
 * Fuzzer entry point sending every input through the metafile picture path.
 */
#include "FuzzPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tfx::fuzz::exercisePicture(tfx::PictureFormat::Metafile, data, size);
    return 0;
}
