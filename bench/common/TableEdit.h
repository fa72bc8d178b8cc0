#pragma once

#include <QString>

namespace tfx::bench {

// What a price edit or a sale by the shop's management system does to a table file, as another
// program's write: one Number or Money field of one record rewritten in place (a block in the
// middle of the file, a different one each round), the header's change counter bumped and the
// modification time set to now.
void editOneRecord(const QString& tablePath, const QString& field, int round);

// A sale as the management system records it: a new stock movement of `quantity` of product
// `code`, dated today and not cancelled, with the next Lancamento. In a Paradox folder it is
// appended to Estoque.DB (into the last block while it has room, else a new block at the end);
// in a native SQLite database it is inserted into Estoque.
void appendParadoxSale(const QString& folder, const QString& code, double quantity);
void appendNativeSale(const QString& databasePath, const QString& code, double quantity);

} // namespace tfx::bench
