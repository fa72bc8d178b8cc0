/*
 * Declares the Qt Test case for the Firebird driver. QTest runs initTestCase before the other
 * private slots and cleanupTestCase after them. Each slot ending in _data supplies rows for the
 * test slot of the same name. The tests share the members filled in during setup: the isql runner,
 * the session and the open database.
 */
#pragma once

#include "Database.h"
#include "IsqlScript.h"
#include "Session.h"

#include <QObject>
#include <memory>

namespace tfx {

// The Firebird driver against a real server named by TARIFEX_FB_SERVER (see
// scripts/test-servers.sh); skipped when no server is running.
class TestFirebirdDriver : public QObject
{
    Q_OBJECT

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
    void textInWindows1252_data();
    void textInWindows1252();
    void tableInIndexOrder();

    void updateWritesOnlyThatRow();
    void updateWritesAccentsAndNull();
    void updateRefusedWhenRowChanged();
    void updateRefusedForRowsAlike();
    void updateRefusedByServer_data();
    void updateRefusedByServer();

    void serverStoppedAndStartedAgain();

private:
    // Opens a database with the given server name and password, so refused-connection cases can
    // try values other than the members hold.
    std::unique_ptr<Database> openDatabase(const QString& serverName,
                                           const QString& password) const;
    Connection& connection();

    QString m_serverName;
    QString m_user;
    QString m_password;
    std::unique_ptr<IsqlScript> m_isql;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Database> m_database;
};

} // namespace tfx
