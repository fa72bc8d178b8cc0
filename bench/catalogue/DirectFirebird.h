#pragma once

#include <QString>

namespace tfx::bench {

// A query run straight through the Firebird client library, with nothing of ours in between:
// the server's own time for it, as a program written against the client library would see.
class DirectFirebird
{
public:
    // Raises tfx::Exception when the database cannot be attached.
    DirectFirebird(const QString& database, const QString& user, const QString& password);
    ~DirectFirebird();
    DirectFirebird(const DirectFirebird&) = delete;
    DirectFirebird& operator=(const DirectFirebird&) = delete;

    // Milliseconds from preparing `sql` to its last row fetched: every row, or the first
    // `maxRows`.
    double runMs(const QString& sql, int maxRows = -1);

private:
    unsigned int m_database = 0; // isc_db_handle
};

} // namespace tfx::bench
