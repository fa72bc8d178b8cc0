/*
 * Declares the ODBC entry of the shared server checks. One object holds the environment login and
 * a psql script, and its overrides answer the checks' questions about connecting, running SQL and
 * expected results. Both members stay empty when no ODBC login is configured, which missing()
 * reports.
 */
#pragma once

#include "PsqlScript.h"
#include "ServerLogins.h"
#include "ServerUnderTest.h"

#include <optional>

namespace tfx::test {

// The ODBC driver against the data source named by TARIFEX_ODBC_DSN: PostgreSQL through
// psqlODBC. Test data goes in and is read back through psql over the server's local socket.
class OdbcUnderTest : public ServerUnderTest
{
public:
    OdbcUnderTest();

    // Names the server kind behind the data source, PostgreSQL reached through psqlODBC.
    QString serverKind() const override { return QStringLiteral("postgres"); }
    QString missing() const override;
    // Reads m_login without checking it, like password() below.
    QString name() const override { return m_login->name; }
    QString password() const override { return m_login->password; }
    void configure(Database& database, const QString& name, const QString& password) const override;
    std::unique_ptr<Connection> connect() const override;
    bool broken(Connection& connection) const override;

    bool run(const QString& sql) const override;
    QString value(const QString& select) const override;
    bool recreate(const QString& table, const QString& columns) const override;
    void drop(const QString& table) const override;
    QString storedLiteral(const QString& text) const override;
    QString selectOnce(const QString& expression) const override;
    QString manyRowsSelect() const override;
    bool readsOpenCursorsAhead() const override { return true; }

    bool createFixtures() const override;
    void dropFixtures() const override;

    void refusedConnectionRows() const override;
    void columnKindRows() const override;
    void textRows() const override;
    void refusedUpdateRows() const override;

    QString rejectedStatement() const override;
    QString rejectionMessage() const override;

    bool isLostServer(const QString& message) const override;
    QString unreachableServer() const override;

private:
    // Filled by odbcLogin() in the constructor; it holds the data source name, user and password.
    std::optional<ServerLogin> m_login;
    // Created only when m_login is set, logged in as TARIFEX_PG_USER.
    std::optional<PsqlScript> m_psql;
};

} // namespace tfx::test
