#include "JpegMessageCode.h"

#include <cstdio>
#include <string_view>

#include <jpeglib.h>

#include <jerror.h>

namespace tfx {

namespace {

#define JMESSAGE(code, string) #code,
// The linked library's message names in table order (jerror.h included for its table).
constexpr const char* kLibraryMessageNames[] = {
#include <jerror.h>
};

// Messages of the linked library's table that release 6 did not have.
constexpr std::string_view kAddedAfterRelease6[] = {
    "JERR_BAD_STRUCT_SIZE", "JERR_BAD_CROP_SPEC",   "JERR_NO_ARITH_TABLE",
    "JWRN_ARITH_BAD_CODE",  "JWRN_BOGUS_ICC",       "JERR_BAD_DROP_SAMPLING",
    "JERR_BAD_PARAM",       "JERR_BAD_PARAM_VALUE", "JERR_UNSUPPORTED_SUSPEND",
};

bool addedAfterRelease6(std::string_view name)
{
    for (std::string_view added : kAddedAfterRelease6) {
        if (name == added)
            return true;
    }
    return false;
}

} // namespace

int release6MessageCode(int libraryCode)
{
    constexpr int count = int(sizeof kLibraryMessageNames / sizeof kLibraryMessageNames[0]);
    if (libraryCode <= 0 || libraryCode >= count)
        return libraryCode;
    int code = libraryCode;
    for (int i = 0; i < libraryCode; ++i) {
        if (addedAfterRelease6(kLibraryMessageNames[i]))
            --code;
    }
    return code;
}

} // namespace tfx
