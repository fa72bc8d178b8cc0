#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>

#include <utility>

namespace tfx::test {

// Database servers of one test, started and stopped by scripts/test-servers.sh in a folder of
// their own: stopping them disturbs no other test running meanwhile. A server started again
// keeps its port and its database.
class PrivateServers
{
public:
    explicit PrivateServers(QString folder) : m_folder(std::move(folder)) {}

    // `server` is firebird or postgres; false (with the script's output as a warning) on failure.
    bool start(const QString& server) const;
    bool stop(const QString& server) const;

    // A value the folder's env.sh exports, e.g. TARIFEX_FB_SERVER.
    QString exported(const QString& name) const;
    // This process's environment with every value the folder's env.sh exports.
    QProcessEnvironment environment() const;

private:
    bool run(const QString& command, const QString& server) const;
    QHash<QString, QString> exports() const;

    QString m_folder;
};

} // namespace tfx::test
