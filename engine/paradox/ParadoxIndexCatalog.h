#pragma once

#include "ParadoxHeader.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace tfx::paradox {

// One index of a table as its header describes it.
struct IndexDescription
{
    QString path;      // the .PX, .Xnn or .XGn file
    QList<int> fields; // indexes into the table's fields, in index order
    bool primary = false;
    bool maintained = false;
    bool descending = false;
    bool caseInsensitive = false;
    QByteArray name; // .XGn files only
};

// The indexes of the table `tablePath` with header `table`: the primary key (fields
// 1 … keyFields) and every secondary index file beside it. A damaged index header raises
// "Corrupt table/index header." naming that file.
QList<IndexDescription> indexesOf(const QString& tablePath, const TableHeader& table);

// What the secondary index with the validated header `index` (read from `path`) covers of the
// table `table`. An index that names fields the table does not have, or with other types,
// raises "Corrupt table/index header." naming `path`.
IndexDescription describeSecondaryIndex(const QString& path, const TableHeader& index,
                                        const TableHeader& table);

// The index to order a table by `fieldNames`: one whose fields are exactly those, or else one
// whose fields begin with them; descending indexes do not count. nullopt when none fits.
std::optional<IndexDescription> chooseIndex(const QList<IndexDescription>& indexes,
                                            const TableHeader& table,
                                            const QStringList& fieldNames);

} // namespace tfx::paradox
