#pragma once

#include <QList>
#include <QString>

namespace tfx::reliability {

// A small catalogue whose descriptions, codes and references hold what hostile search texts
// aim at (quotes, wildcards, a backslash, a tab, '?', the euro sign, SQL words), written the same
// way to each engine: Paradox tables in a folder, a Firebird database and a PostgreSQL database
// of its own on the test servers (scripts/test-servers.sh), so that no other test's tables are
// touched. Each write returns what Caminho would name: the folder, the Firebird connection
// string or the ODBC data source; empty, with a warning, on failure.
class HostileSearchCatalogue
{
public:
    struct Product
    {
        QString produto;
        QString descricao;
        QString referencia;
        bool inativo = false;
    };
    static const QList<Product>& products();
    static int activeCount();

    static QString writeParadox(const QString& folder);

    // On the server named by TARIFEX_FB_SERVER: a database file beside its own, WIN1252 text.
    static QString createFirebird();
    static void dropFirebird(const QString& connectionString);

    // On the server behind TARIFEX_ODBC_DSN: a database owned by the sa login, and a data source
    // of its own naming it, in an odbc.ini in `iniFolder` that ODBCINI is pointed at.
    static QString createPostgres(const QString& iniFolder);
    static void dropPostgres();
};

} // namespace tfx::reliability
