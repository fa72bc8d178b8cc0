/*
 * Declares the QtTest class for the ODBC driver. Its private slots run in declaration order
 * between initTestCase and cleanupTestCase, and each _data slot supplies rows to the test of the
 * same name. The class keeps the environment login, a psql script and one open Database for the
 * shared tests.
 */
#pragma once

#include "Database.h"
#include "PsqlScript.h"
#include "Session.h"

#include <QObject>
#include <memory>

namespace tfx {

// The ODBC driver against a real data source named by TARIFEX_ODBC_DSN: PostgreSQL through
// psqlODBC (see scripts/test-servers.sh); skipped when it is not there.
class TestOdbcDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectsThroughAlias();
    void refusedConnection_data();
    void refusedConnection();
    void rejectedStatementCarriesDriverLines();

    void columnKinds_data();
    void columnKinds();
    void nullInEveryKind();
    void textWithAccents_data();
    void textWithAccents();
    void tableInIndexOrder();
    void openCursorKeepsItsRowsWhenAnotherStatementRuns();

    void updateWritesOnlyThatRow();
    void updateWritesAccentsAndNull();
    void updateRefusedWhenRowChanged();
    void updateRefusedForRowsAlike();
    void updateRefusedByServer_data();
    void updateRefusedByServer();

    void serverStoppedAndStartedAgain();

private:
    // Opens on the shared session with the user from the environment and the given password.
    std::unique_ptr<Database> openDatabase(const QString& dsn, const QString& password) const;
    // Valid only after initTestCase has opened m_database.
    Connection& connection() { return m_database->connection(); }

    QString m_dsn;
    QString m_user;
    QString m_password;
    std::unique_ptr<PsqlScript> m_psql;
    std::unique_ptr<Session> m_session;
    // Declared after m_session, so it is destroyed first, before the session it was built on.
    std::unique_ptr<Database> m_database;
};

} // namespace tfx
