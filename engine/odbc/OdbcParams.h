#pragma once

#include "FieldType.h"
#include "OdbcStatement.h"
#include "ServerSql.h"

#include <QList>
#include <QVariant>
#include <deque>

namespace tfx::odbc {

// Binds parameters in the types the driver describes for them (the column's), falling back to
// the column's engine type; keeps their buffers until it goes.
class OdbcParamBinder
{
public:
    void bind(OdbcStatement& statement, const QList<StatementParam>& params);

private:
    struct Buffer
    {
        QByteArray data;
        SQLLEN indicator = 0;
    };
    void bindOne(OdbcStatement& statement, int number, const StatementParam& param);

    std::deque<Buffer> m_buffers; // stable addresses for the driver
};

} // namespace tfx::odbc
