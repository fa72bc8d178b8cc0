#pragma once

#include <QString>
#include <QStringList>

namespace tfx::paradox {

// A named (".XGn") secondary index over one or more fields of a keyed table, ascending.
struct ParadoxSecondaryIndexDef
{
    QString name;
    QStringList fieldNames;
    // Sets the case-insensitive flag and orders Alpha values without regard to letter case.
    bool caseInsensitive = false;
};

} // namespace tfx::paradox
