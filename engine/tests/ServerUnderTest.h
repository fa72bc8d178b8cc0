#pragma once

#include "Connection.h"
#include "Database.h"
#include "EDBEngineError.h"

#include <QString>
#include <memory>

namespace tfx::test {

// One server driver against its real server, as the driver contract meets it: how to reach the
// server, how another user of the database sets up and reads back tables, and the server's own
// words where the contract passes them on.
class ServerUnderTest
{
public:
    virtual ~ServerUnderTest() = default;

    // The server of scripts/test-servers.sh that the driver meets ("firebird", "postgres").
    virtual QString serverKind() const = 0;
    // Why the suite cannot run (no server named in the environment); empty when it can.
    virtual QString missing() const = 0;

    // The server's connection string or data source name, and the login's password.
    virtual QString name() const = 0;
    virtual QString password() const = 0;
    // Points `database` at `name` through the driver's alias, as the profile does, unopened.
    virtual void configure(Database& database, const QString& name,
                           const QString& password) const = 0;
    // The driver's connection itself, for what only the driver knows (whether it is broken).
    virtual std::unique_ptr<Connection> connect() const = 0;
    virtual bool broken(Connection& connection) const = 0;

    // SQL run and committed by another user of the database, without our driver.
    virtual bool run(const QString& sql) const = 0;
    // The one value a one-row, one-column query returns, as that user reads it.
    virtual QString value(const QString& select) const = 0;
    // Drops `table` if it is there and creates it with `columns`. In `columns`, {real} stands
    // for the server's single-precision type, {memo} for its long text and {unicode} for text
    // the server holds as Unicode.
    virtual bool recreate(const QString& table, const QString& columns) const = 0;
    virtual void drop(const QString& table) const = 0;
    // A literal of `text` as the server holds it in a column of the database's own character
    // set, to find what our driver wrote.
    virtual QString storedLiteral(const QString& text) const = 0;
    // A statement that selects `expression` once, and one of many rows from the server's own
    // tables.
    virtual QString selectOnce(const QString& expression) const = 0;
    virtual QString manyRowsSelect() const = 0;
    // Whether the driver reads an open cursor's rows ahead before another statement runs, so
    // that they outlive the server.
    virtual bool readsOpenCursorsAhead() const = 0;

    // The suite's fixed tables: tfx_kinds (row 1 a value in every kind, row 2 NULL in each),
    // tfx_text (one row of accented text) and tfx_precos (three price periods).
    virtual bool createFixtures() const = 0;
    virtual void dropFixtures() const = 0;

    // Rows of the contract's tables, in the server's own words: each adds rows to the current
    // _data table with the columns the contract declares.
    virtual void refusedConnectionRows() const = 0; // name, password, message (* = any rest)
    virtual void columnKindRows() const = 0;        // column, type, size, value
    virtual void textRows() const = 0;              // column, text
    virtual void refusedUpdateRows() const = 0;     // field, value, message

    // A statement the server rejects, and the lines of its refusal.
    virtual QString rejectedStatement() const = 0;
    virtual QString rejectionMessage() const = 0;
    // Further checks of the rejection's error, beyond its message.
    virtual void checkRejection(const EDBEngineError&) const {}

    // The error of a connection whose server has just gone away, and of one that cannot reach it.
    virtual bool isLostServer(const QString& message) const = 0;
    virtual QString unreachableServer() const = 0;
};

} // namespace tfx::test
