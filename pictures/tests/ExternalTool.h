#pragma once

#include <QString>
#include <QStringList>

namespace tfx::test {

// Runs an installed program (djpeg, soffice) for an independent reference; empty path when it
// is not installed.
struct ExternalTool
{
    static QString find(const QString& name);
    // True when it ran and exited with 0 within the time; its output goes to output.
    static bool run(const QString& program, const QStringList& arguments, int timeoutMs,
                    QByteArray* output = nullptr);
};

} // namespace tfx::test
