#include "SqlTool.h"

#include <QProcess>
#include <QtDebug>

namespace tfx::reliability {

QList<QStringList> SqlTool::rows(const QString& folder, const QString& sql)
{
    QProcess tool;
    tool.start(QStringLiteral(TARIFEX_SQL_EXE), {QStringLiteral("--paradox"), folder, sql});
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        qWarning().noquote() << "tarifex-sql failed:" << tool.readAllStandardError();
        return {};
    }
    QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> result;
    for (qsizetype i = 1; i < lines.size(); ++i)
        result << lines[i].split(QLatin1Char('\t'));
    return result;
}

} // namespace tfx::reliability
