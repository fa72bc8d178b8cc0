#pragma once

#include <QString>
#include <optional>

namespace tfx::paradox {

// A statement of the one shape whose result the engine can keep up to date from the changed
// blocks of its table instead of running it again:
//
//   SELECT k [[AS] a], SUM(v) [[AS] b] FROM t [WHERE c = 'literal'] GROUP BY k
//
// (the two columns in either order). Anything else is left to SQLite.
struct GroupedSumStatement
{
    QString table;
    QString keyField;
    QString valueField;
    QString conditionField; // empty: no WHERE
    QString conditionValue;
    bool keyFirst = true; // the key is the first column of the result

    static std::optional<GroupedSumStatement> parse(const QString& sql);
};

} // namespace tfx::paradox
