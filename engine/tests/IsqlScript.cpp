/*
 * Runs SQL through the isql-fb command-line tool with a stored server name, user and password. run
 * writes the script to a temporary file, starts the tool on it and counts as success only a normal
 * exit with code 0 within a minute. value wraps one select in SET LIST ON and returns the first
 * value of its output, or a marker text when the tool failed.
 */
#include "IsqlScript.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtDebug>

namespace tfx {

IsqlScript::IsqlScript(QString serverName, QString user, QString password)
    : m_serverName(std::move(serverName)), m_user(std::move(user)), m_password(std::move(password))
{}

bool IsqlScript::run(const QString& sql, QString* output) const
{
    // Through a file: isql reading its standard input drops bytes it cannot show.
    QTemporaryFile script;
    if (!script.open())
        return false;
    // The file is written as UTF-8 to match the UTF8 character set passed to isql below.
    script.write(sql.toUtf8());
    script.write("\n");
    // Flushed so that isql sees the whole script while the file is still open here.
    script.flush();
    QProcess isql;
    // With -bail, isql stops at the first failing statement, so an error shows as a nonzero exit
    // code.
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                QStringLiteral("UTF8"), QStringLiteral("-user"), m_user,
                QStringLiteral("-password"), m_password, QStringLiteral("-i"), script.fileName(),
                m_serverName});
    if (!isql.waitForFinished(60000) || isql.exitStatus() != QProcess::NormalExit ||
        isql.exitCode() != 0) {
        qWarning().noquote() << "isql failed:" << isql.readAllStandardError()
                             << isql.readAllStandardOutput();
        return false;
    }
    // The output is filled only on success; on failure both streams go to the warning log instead.
    if (output)
        *output = QString::fromUtf8(isql.readAllStandardOutput());
    return true;
}

QString IsqlScript::value(const QString& select) const
{
    QString output;
    if (!run(QStringLiteral("SET LIST ON;\n") + select + QLatin1Char(';'), &output))
        return QStringLiteral("<isql failed>");
    // SET LIST prints "NAME   value" lines.
    static const QRegularExpression line(QStringLiteral("^\\S+ +(.*)$"),
                                         QRegularExpression::MultilineOption);
    const auto match = line.match(output);
    // For an output line such as "COUNT   2" this gives "2"; only the first matching line is used,
    // and an empty string comes back when none matches.
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace tfx
