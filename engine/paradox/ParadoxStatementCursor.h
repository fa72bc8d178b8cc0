#pragma once

#include "Cursor.h"
#include "ParadoxResultSet.h"
#include "ParadoxTableCache.h"

#include <exception>
#include <memory>

struct sqlite3_stmt;

namespace tfx::paradox {

class ParadoxConnection;

// A cursor over a statement that is stepped as its rows are asked for, so that the first rows
// of a large result show without the rest being read. The rows it gave are kept; once the
// statement ends they become the connection's kept result for its text. Before the connection
// runs another statement it has the cursor read the rest (drain), so that no two statements
// ever step side by side over tables that may change between them. A cursor closed before the
// end leaves its statement to the connection where it stood, to go on from there when the same
// text runs again over the same tables.
class StatementCursor : public Cursor
{
public:
    using Reads = QList<QPair<QString, FileVersion>>;

    // `statement` has been stepped once, with `stepped` as the result.
    StatementCursor(ParadoxConnection& connection, const QString& sql, sqlite3_stmt* statement,
                    QList<Column> columns, Reads reads, int stepped);
    // Goes on with a statement a closed cursor left: `rows` are those it has given so far, and
    // `rowWaiting` says that it stands on a row not yet among them.
    StatementCursor(ParadoxConnection& connection, const QString& sql, sqlite3_stmt* statement,
                    std::shared_ptr<ResultSet> rows, Reads reads, bool rowWaiting);
    ~StatementCursor() override;

    const QList<Column>& columns() const override { return m_rows->columns; }
    bool next(QVariantList& row) override;

    // Reads every row still to come into memory and ends the statement.
    void drain();
    // The connection goes away: the statement ends here, and a cursor that had not reached its
    // end fails at its next row.
    void abandon();

private:
    // Steps once into m_rows; false at the end (the statement then finished and kept).
    bool stepIntoRows();
    void finish();

    ParadoxConnection* m_connection;
    QString m_sql;
    sqlite3_stmt* m_statement;
    std::shared_ptr<ResultSet> m_rows;
    Reads m_reads;
    bool m_rowWaiting;          // the statement stands on a row not yet in m_rows
    std::exception_ptr m_error; // a failed step, raised again at every later fetch
    qsizetype m_next = 0;
};

} // namespace tfx::paradox
