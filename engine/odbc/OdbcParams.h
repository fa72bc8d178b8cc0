#pragma once

#include "FieldType.h"
#include "OdbcStatement.h"

#include <QList>
#include <QVariant>
#include <deque>

namespace tfx::odbc {

// A parameter of a prepared statement: its value and the engine type of the column it meets.
// A time or timestamp read by us lost what is below the millisecond; `lastOfMillisecond` asks
// for the top of the millisecond it stands for.
struct OdbcParam
{
    QVariant value;
    FieldType type = FieldType::Unknown;
    bool lastOfMillisecond = false;
};

// Binds parameters in the types the driver describes for them (the column's), falling back to
// the column's engine type; keeps their buffers until it goes.
class OdbcParamBinder
{
public:
    void bind(OdbcStatement& statement, const QList<OdbcParam>& params);

private:
    struct Buffer
    {
        QByteArray data;
        SQLLEN indicator = 0;
    };
    void bindOne(OdbcStatement& statement, int number, const OdbcParam& param);

    std::deque<Buffer> m_buffers; // stable addresses for the driver
};

} // namespace tfx::odbc
