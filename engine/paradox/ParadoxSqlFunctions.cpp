/*
 * Installs on a SQLite connection a text collation that orders by compareText, and a like() taking
 * two or three arguments. like() compiles its pattern into a LikePattern once and keeps it as
 * auxiliary data on the statement, so later rows reuse it. When SQLite will not keep it, the row
 * is matched with a pattern that is made and discarded on the spot.
 */
#include "ParadoxSqlFunctions.h"

#include "ParadoxTextFold.h"

#include <sqlite3.h>

namespace tfx::paradox {

namespace {

int collate(void*, int la, const void* a, int lb, const void* b)
{
    // SQLite passes each length apart from its bytes, which need not end in a zero, so each side
    // is viewed with its own length.
    return compareText(std::string_view(static_cast<const char*>(a), size_t(la)),
                       std::string_view(static_cast<const char*>(b), size_t(lb)));
}

std::string_view textOf(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    // A null pointer is read as empty text. The text is asked for before its byte count, so the
    // count is that of the UTF-8 form.
    return std::string_view(p ? p : "", size_t(sqlite3_value_bytes(v)));
}

void deletePattern(void* p)
{
    delete static_cast<LikePattern*>(p);
}

// like(pattern, text [, escape]): the compiled pattern is kept with the statement for as long
// as the pattern argument stays the same.
void like(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    std::optional<char32_t> escape;
    if (argc == 3) {
        const std::string_view e = textOf(argv[2]);
        const char* p = e.data();
        // The escape must be exactly one code point: nextCodePoint moves p past the first one, and
        // any bytes left after it, as in "ab", fail the call.
        const char32_t c = e.empty() ? 0 : nextCodePoint(p, e.data() + e.size());
        if (e.empty() || p != e.data() + e.size()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = c;
    }
    // Checked after the escape, so a bad escape fails even when an argument is NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        pattern = new LikePattern(textOf(argv[0]), escape);
        sqlite3_set_auxdata(ctx, 0, pattern, deletePattern);
        // Read back because SQLite may delete the pattern at once instead of keeping it, so the
        // pointer handed over may already be gone.
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            // Not kept (out of memory or a changing pattern): match once and discard.
            LikePattern once(textOf(argv[0]), escape);
            sqlite3_result_int(ctx, once.matches(textOf(argv[1])));
            return;
        }
    }
    sqlite3_result_int(ctx, pattern->matches(textOf(argv[1])));
}

} // namespace

void registerSqlFunctions(sqlite3* db)
{
    sqlite3_create_collation_v2(db, textCollation, SQLITE_UTF8, nullptr, collate, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "like", 2, flags, nullptr, like, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, flags, nullptr, like, nullptr, nullptr, nullptr);
}

} // namespace tfx::paradox
