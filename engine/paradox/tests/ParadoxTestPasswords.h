#pragma once

#include "PasswordSource.h"

namespace tfx::paradox::test {

// The session side of table passwords, as a test drives it: registered passwords, and answers
// given, one per request, when none fits.
class TestPasswords : public PasswordSource
{
public:
    QStringList registered;
    QStringList answers;  // what the "user" types at each request, in turn
    QStringList requests; // the table names asked for

    QStringList passwords() const override { return registered; }

    bool requestPassword(const QString& tableName) override
    {
        requests << tableName;
        if (answers.isEmpty())
            return false;
        registered << answers.takeFirst();
        return true;
    }
};

} // namespace tfx::paradox::test
