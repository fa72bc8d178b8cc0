#pragma once

#include <QtGlobal>
#include <array>

namespace tfx::paradox::cipher {

// The three 256-byte tables of the Paradox block cipher. B and C are permutations.
extern const std::array<quint8, 256> tableA;
extern const std::array<quint8, 256> tableB;
extern const std::array<quint8, 256> tableC;

} // namespace tfx::paradox::cipher
