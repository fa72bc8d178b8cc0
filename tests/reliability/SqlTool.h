#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tfx::reliability {

// What the tarifex-sql program, in a process of its own, reads from a Paradox folder: the
// expectation a test holds the window's rows against, computed without the window, its data
// sets or anything they keep between searches.
class SqlTool
{
public:
    // The rows of `sql`, each cell as tarifex-sql prints it (a double with 15 significant
    // digits, NULL as an empty text), without the title line. Empty with a warning on failure.
    static QList<QStringList> rows(const QString& folder, const QString& sql);
    // The same, or false with tarifex-sql's error message in `error` when it fails.
    static bool tryRows(const QString& folder, const QString& sql, QList<QStringList>* rows,
                        QString* error);
};

} // namespace tfx::reliability
