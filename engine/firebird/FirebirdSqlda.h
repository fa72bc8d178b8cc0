#pragma once

#include <ibase.h>

#include <QtGlobal>
#include <vector>

namespace tfx::firebird {

// An XSQLDA with room for its variables and, once described, a data buffer and null indicator
// for each of them.
class FirebirdSqlda
{
public:
    explicit FirebirdSqlda(int capacity = 16);

    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(m_memory.data()); }
    const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(m_memory.data()); }

    // The number of variables the server described, and whether they fit.
    int count() const { return get()->sqld; }
    bool fits() const { return get()->sqld <= get()->sqln; }
    // Makes room for the described count (to be described again).
    void grow() { *this = FirebirdSqlda(count()); }

    XSQLVAR& var(int i) { return get()->sqlvar[i]; }
    const XSQLVAR& var(int i) const { return get()->sqlvar[i]; }

    // Points every variable at storage for its type and length as they stand.
    void allocate();

    static bool isNull(const XSQLVAR& var) { return (var.sqltype & 1) && *var.sqlind == -1; }
    static int baseType(const XSQLVAR& var) { return var.sqltype & ~1; }

private:
    std::vector<char> m_memory;
    std::vector<std::vector<double>> m_data; // doubles for alignment
    std::vector<short> m_nulls;
};

} // namespace tfx::firebird
