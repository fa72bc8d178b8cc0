#pragma once

#include "Database.h"
#include "ServerUnderTest.h"
#include "Session.h"

#include <QObject>
#include <memory>

namespace tfx::test {

// What every server driver keeps, run against a real server: connecting and refusing, the
// kinds of column and their values, text in the program's code page, tables in index order,
// and the one write, refused when the row changed or cannot be told apart. Skipped when the
// server is not running (see scripts/test-servers.sh).
class DriverContract : public QObject
{
    Q_OBJECT

public:
    explicit DriverContract(std::unique_ptr<ServerUnderTest> server);

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectsThroughAlias();
    void refusedConnection_data();
    void refusedConnection();
    void rejectedStatementCarriesServerLines();

    void columnKinds_data();
    void columnKinds();
    void nullInEveryKind();
    void textInProgramCodePage_data();
    void textInProgramCodePage();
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
    Connection& connection() { return m_database->connection(); }

    std::unique_ptr<ServerUnderTest> m_server;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Database> m_database;
};

} // namespace tfx::test
