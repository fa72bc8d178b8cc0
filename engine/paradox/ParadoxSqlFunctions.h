#pragma once

struct sqlite3;

namespace tfx::paradox {

// The name of the collation of text columns (see compareText).
constexpr const char* textCollation = "PXTEXT";

// Installs the engine's text rules on a SQLite connection: the PXTEXT collation and a like()
// that ignores case and accents (replacing SQLite's own, which knows only ASCII case).
void registerSqlFunctions(sqlite3* db);

} // namespace tfx::paradox
