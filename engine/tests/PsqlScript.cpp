/*
 * Feeds SQL to psql on its standard input and reports whether psql finished cleanly. run throws
 * the output away, while value asks for bare tuples and trims them to one string.
 */
#include "PsqlScript.h"

#include <QProcess>
#include <QtDebug>

namespace tfx {

PsqlScript::PsqlScript(QString host, QString port, QString user, QString database)
    : m_host(std::move(host)), m_port(std::move(port)), m_user(std::move(user)),
      m_database(std::move(database))
{}

bool PsqlScript::psql(const QStringList& arguments, const QString& sql, QString* output) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client encoding matches the UTF-8 bytes written below, so accented text arrives
    // unchanged.
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    process.setProcessEnvironment(env);
    // -X skips any psqlrc. ON_ERROR_STOP=1 turns the first failing statement into a nonzero exit,
    // so an error in the middle of a script is not lost.
    process.start(QStringLiteral("psql"),
                  QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_host,
                              QStringLiteral("-p"), m_port, QStringLiteral("-U"), m_user,
                              QStringLiteral("-d"), m_database} +
                      arguments);
    process.write(sql.toUtf8());
    // Closing stdin ends psql's input; without it psql waits for more until the minute runs out.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << "psql failed:" << process.readAllStandardError();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

bool PsqlScript::run(const QString& sql) const
{
    return psql({}, sql, nullptr);
}

QString PsqlScript::value(const QString& select) const
{
    QString output;
    // -tA prints only the tuple, unaligned. The added semicolon lets callers pass a select without
    // one, and a failure returns a marker that matches no expected value.
    if (!psql({QStringLiteral("-tA")}, select + QLatin1Char(';'), &output))
        return QStringLiteral("<psql failed>");
    return output.trimmed();
}

} // namespace tfx
