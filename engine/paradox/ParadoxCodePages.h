#pragma once

#include <array>

namespace tfx::paradox {

// The Unicode character of each byte of a single-byte code page.
using CodePageTable = std::array<char16_t, 256>;

// HP Roman-8 by its IBM number, the text of tables with the BLROM800 language driver.
constexpr int romanEightCodePage = 1051;

// The built-in table of `codePage` (DOS 437, 850, 852, 857, 860, 861, 863, 865, 866; Windows
// 1250-1254, 1257; HP Roman-8), or nullptr.
const CodePageTable* codePageTable(int codePage);

} // namespace tfx::paradox
