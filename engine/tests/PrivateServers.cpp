/*
 * Runs scripts/test-servers.sh on one folder and reads back what it exported. start and stop both
 * go through run, which launches bash on the script with the command, the folder and the server.
 * exported and environment parse the folder's env.sh afresh on each call, so they see what the
 * latest start wrote.
 */
#include "PrivateServers.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtDebug>

namespace tfx::test {

bool PrivateServers::start(const QString& server) const
{
    return run(QStringLiteral("start"), server);
}

bool PrivateServers::stop(const QString& server) const
{
    return run(QStringLiteral("stop"), server);
}

bool PrivateServers::run(const QString& command, const QString& server) const
{
    QProcess script;
    // Merged channels let the warning below show the script's errors together with its ordinary
    // output.
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {qEnvironmentVariable("TARIFEX_SOURCE_DIR") +
                                              QStringLiteral("/scripts/test-servers.sh"),
                                          command, m_folder, server});
    // A run that lasts longer than two minutes or crashes counts as failed, and so does any
    // nonzero exit code.
    const bool done = script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit;
    if (!done || script.exitCode() != 0) {
        qWarning().noquote() << "test-servers.sh" << command << server
                             << "failed:" << script.readAll();
        return false;
    }
    return true;
}

QString PrivateServers::exported(const QString& name) const
{
    return exports().value(name);
}

QProcessEnvironment PrivateServers::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An exported name replaces any variable of the same name that this process already has.
    const auto values = exports();
    for (auto it = values.begin(); it != values.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

QHash<QString, QString> PrivateServers::exports() const
{
    QHash<QString, QString> values;
    QFile file(m_folder + QStringLiteral("/env.sh"));
    // Without env.sh, every lookup gives an empty string and environment adds nothing.
    if (!file.open(QIODevice::ReadOnly))
        return values;
    // The single quotes are optional and are not kept: export TARIFEX_PG_PORT='5433' maps
    // TARIFEX_PG_PORT to 5433. Lines of any other shape are skipped, and a name exported twice
    // keeps its last value.
    static const QRegularExpression line(QStringLiteral("^export (\\w+)='?([^'\\n]*)'?$"),
                                         QRegularExpression::MultilineOption);
    auto matches = line.globalMatch(QString::fromUtf8(file.readAll()));
    while (matches.hasNext()) {
        const auto match = matches.next();
        values.insert(match.captured(1), match.captured(2));
    }
    return values;
}

} // namespace tfx::test
