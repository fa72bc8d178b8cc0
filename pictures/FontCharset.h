#pragma once

#include <QString>

namespace tfx {

// 8-bit text in metafiles is in the code page of the character set its font was created with
// (the logical font's lfCharSet).
namespace fontcharset {

// The Windows code page of a character set; 1252 for ANSI, DEFAULT and any set not known here,
// 0 for SYMBOL, whose bytes are the font's own character codes.
int codePage(quint8 charset);
// Decodes text written in a font of that character set.
QString decode(const char* text, qsizetype length, quint8 charset);

} // namespace fontcharset

} // namespace tfx
