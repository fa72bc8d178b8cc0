#pragma once

#include <QString>

namespace tfx::paradox {

// Engine errors of the Paradox driver: the message, then a line naming the file or folder.
[[noreturn]] void throwFileError(int code, const QString& message, const QString& path);
// "Corrupt table/index header." for a header (or index header) that fails validation.
[[noreturn]] void throwCorruptHeader(const QString& path);
// "Corrupt file - other than header." for damaged data blocks.
[[noreturn]] void throwCorruptFile(const QString& path);

} // namespace tfx::paradox
