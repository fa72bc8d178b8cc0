#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace tfx::fuzz {

// The fuzzer's bytes as the program's text: every byte a Windows-1252 character, as the
// configuration file reads them.
QString textOf(const uint8_t* data, size_t size);

// Stops the run with the fuzzer's crash report when a property of the result does not hold.
void require(bool holds, const char* property);

} // namespace tfx::fuzz
