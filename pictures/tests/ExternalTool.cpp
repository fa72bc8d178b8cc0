/*
 * Starts a program, closes its input, waits up to the timeout for it to start and again for it to
 * finish, and reports success only for a normal exit with code 0, optionally returning its
 * standard output.
 */
#include "ExternalTool.h"

#include <QProcess>
#include <QStandardPaths>

namespace tfx::test {

QString ExternalTool::find(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

bool ExternalTool::run(const QString& program, const QStringList& arguments, int timeoutMs,
                       QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return false;
    process.closeWriteChannel();
    // On a timeout the process is killed and waited for before returning, so the QProcess is not
    // destroyed while it still runs.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace tfx::test
