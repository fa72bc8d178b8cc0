#pragma once

#include <QString>

namespace tfx {

// Text in metafiles is in the Windows ANSI code page, Windows-1252 here.
QString fromWindows1252(const char* text, qsizetype length);

} // namespace tfx
