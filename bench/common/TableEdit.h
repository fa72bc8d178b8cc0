#pragma once

#include <QString>

namespace tfx::bench {

// What a price edit or a sale by the shop's management system does to a table file, as another
// program's write: one Number or Money field of one record rewritten in place (a block in the
// middle of the file, a different one each round), the header's change counter bumped and the
// modification time set to now.
void editOneRecord(const QString& tablePath, const QString& field, int round);

} // namespace tfx::bench
