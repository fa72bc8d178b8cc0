#pragma once

#include "ParadoxFieldCodec.h"

#include <QString>

namespace tfx::paradox {

// One column of a table to be written. `size` is the descriptor size byte: the width of Alpha
// and Bytes fields, the decimal places of BCD, leader + 10 for memo and BLOB kinds; 0 for the
// types whose size is fixed.
struct ParadoxFieldDef
{
    QString name;
    PxType type = PxType::Alpha;
    int size = 0;
};

} // namespace tfx::paradox
