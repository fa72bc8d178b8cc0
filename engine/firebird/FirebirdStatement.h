#pragma once

#include "FirebirdSqlda.h"
#include "FirebirdTransaction.h"

#include <QString>

namespace tfx::firebird {

// One prepared statement within a transaction, with its described output columns and input
// parameters.
class FirebirdStatement
{
public:
    FirebirdStatement(FirebirdTransaction& transaction, const QString& sql);
    ~FirebirdStatement();
    FirebirdStatement(const FirebirdStatement&) = delete;
    FirebirdStatement& operator=(const FirebirdStatement&) = delete;

    FirebirdSqlda& output() { return m_output; }
    FirebirdSqlda& input() { return m_input; }
    // Whether it yields rows to fetch (a select) rather than at most one row.
    bool isSelect() const { return m_select; }

    // Runs it with the input as set; a statement that is not a select returns its one output
    // row, if it has one, right away.
    void execute();
    // The next row into the output; false at the end.
    bool fetch();
    // Rows changed by an update, insert or delete just executed.
    int rowsAffected();
    // Ends fetching early; the statement stays prepared.
    void closeCursor();

private:
    int statementType();

    FirebirdTransaction& m_transaction;
    isc_stmt_handle m_handle = 0;
    FirebirdSqlda m_output;
    FirebirdSqlda m_input;
    bool m_select = false;
    bool m_open = false;
};

} // namespace tfx::firebird
