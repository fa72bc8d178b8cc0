#pragma once

#include <QString>

namespace tfx {

// Runs SQL through Firebird's own isql tool, as another user of the database would: test data
// goes in, and what our driver wrote is read back, without our driver.
class IsqlScript
{
public:
    IsqlScript(QString serverName, QString user, QString password);

    // Runs `sql` (UTF-8, so that text arrives as written); false with a warning on failure.
    bool run(const QString& sql, QString* output = nullptr) const;

    // The one value a single-row, single-column query returns, as isql prints it.
    QString value(const QString& select) const;

private:
    QString m_serverName;
    QString m_user;
    QString m_password;
};

} // namespace tfx
