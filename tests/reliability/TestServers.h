#pragma once

#include <QString>

#include <utility>

namespace tfx::reliability {

// Database servers of one test, started and stopped by scripts/test-servers.sh in a folder of
// their own: stopping them disturbs no other test running meanwhile. A server started again
// keeps its port and its database.
class TestServers
{
public:
    explicit TestServers(QString folder) : m_folder(std::move(folder)) {}

    // `server` is firebird or postgres; false (with the script's output as a warning) on failure.
    bool start(const QString& server) const;
    bool stop(const QString& server) const;

    // A value the folder's env.sh exports, e.g. TARIFEX_FB_SERVER.
    QString exported(const QString& name) const;

private:
    bool run(const QString& command, const QString& server) const;

    QString m_folder;
};

} // namespace tfx::reliability
