#pragma once

#include <QString>

namespace tfx::bench {

// The --servers run: the catalogue of these sizes loaded into a Firebird server and a
// PostgreSQL server (reached through ODBC) started for it in DIR/servers, and for each search
// the Enter through Tarifex beside the servers' own time for its two queries. The servers are
// stopped at the end, also when a measurement fails. Returns the exit code.
int runServers(const QString& dir, int products, qint64 movements);

} // namespace tfx::bench
