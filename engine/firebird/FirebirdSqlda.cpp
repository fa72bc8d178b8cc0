/*
 * Owns the raw memory of an XSQLDA sized for a number of variables, and after a describe gives
 * each variable a data buffer and null indicator of its own. The statement describes into get(),
 * calls grow and describes again when the count does not fit, then calls allocate.
 */
#include "FirebirdSqlda.h"

namespace tfx::firebird {

// A capacity below 1 becomes 1, so grow() after a description of zero variables still leaves a
// valid area. The memory starts zeroed.
FirebirdSqlda::FirebirdSqlda(int capacity) : m_memory(XSQLDA_LENGTH(qMax(capacity, 1)), 0)
{
    get()->version = SQLDA_VERSION1;
    get()->sqln = short(qMax(capacity, 1));
}

void FirebirdSqlda::allocate()
{
    const int n = count();
    // assign replaces earlier buffers, so pointers set by a previous allocate go stale; null
    // indicators start at 0.
    m_data.assign(size_t(n), {});
    m_nulls.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = var(i);
        qsizetype bytes = v.sqllen;
        // A VARCHAR value carries a 2-byte length before its text, so 2 bytes are added.
        if (baseType(v) == SQL_VARYING)
            bytes += 2;
        // Rounded up in doubles for alignment: sqllen 10 plus 2 gives 12 bytes, and 12 / 8 + 1 = 2
        // doubles, or 16 bytes. The +1 also gives a spare double when the byte count is an exact
        // multiple of 8.
        m_data[size_t(i)].assign(size_t(bytes / 8 + 1), 0.0);
        v.sqldata = reinterpret_cast<char*>(m_data[size_t(i)].data());
        v.sqlind = &m_nulls[size_t(i)];
    }
}

} // namespace tfx::firebird
