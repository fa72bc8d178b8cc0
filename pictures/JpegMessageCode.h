#pragma once

namespace tfx {

// The message number libjpeg release 6 gives the message that the linked library reports as
// libraryCode. Later releases inserted messages into the table (from "JERR_BAD_STRUCT_SIZE" on the
// numbers are one higher in libjpeg-turbo) and appended others; the translation walks the linked
// library's own message table and skips the names release 6 did not have.
int release6MessageCode(int libraryCode);

} // namespace tfx
