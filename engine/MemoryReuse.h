#pragma once

namespace tfx {

// Keeps large blocks the process frees in its heap for reuse instead of handing them back to
// the system. A changed table is decoded into new column arrays of tens of megabytes at every
// sale; reusing the pages of the version before spares the system zeroing them again, page by
// page, which costs more than the decoding itself. The peak hardly moves: the version before
// is freed before the one after next is built. Called once by the program at start-up.
void keepFreedMemoryForReuse();

} // namespace tfx
