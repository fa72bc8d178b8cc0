/*
 * Times queries against a Firebird database through the client library's C API alone. The
 * constructor attaches with a parameter buffer built by addString. runMs starts a transaction,
 * prepares and executes one statement, gives every output column a buffer and fetches up to
 * maxRows rows. It returns the time from allocating the statement to freeing it, leaving out
 * transaction start and commit. check turns any error status vector into an Exception holding the
 * interpreted messages.
 */
#include "DirectFirebird.h"

#include "Exception.h"

#include <QElapsedTimer>
#include <cstdlib>
#include <ibase.h>
#include <memory>
#include <type_traits>
#include <vector>

namespace tfx::bench {

// The header keeps the handle as unsigned int so that it does not need ibase.h; the build stops
// wherever isc_db_handle is some other type.
static_assert(std::is_same_v<isc_db_handle, unsigned int>);

namespace {

void check(const ISC_STATUS* status, const char* what)
{
    // An error is marked by status[0] == 1 together with a nonzero status[1]; every other status
    // returns here.
    if (status[0] != 1 || status[1] == 0)
        return;
    QString message;
    char text[512];
    const ISC_STATUS* vector = status;
    // fb_interpret advances `vector` through the status, returning each message's length and 0
    // when none are left; the messages are joined with spaces.
    while (fb_interpret(text, sizeof text, &vector) > 0)
        message += QLatin1String(text) + QLatin1Char(' ');
    throw Exception(QStringLiteral("%1: %2").arg(QLatin1String(what), message.trimmed()));
}

// Each item is its tag, then a single length byte, then the value's bytes.
void addString(std::string& dpb, char item, const QByteArray& value)
{
    dpb += item;
    dpb += char(value.size());
    dpb.append(value.constData(), size_t(value.size()));
}

struct SqldaDeleter
{
    void operator()(XSQLDA* sqlda) const { std::free(sqlda); }
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;

Sqlda newSqlda(int columns)
{
    // calloc zeroes every field, and XSQLDA_LENGTH gives room for the header plus `columns`
    // XSQLVAR entries; SqldaDeleter releases it with free to match.
    Sqlda sqlda(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columns))));
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = short(columns);
    return sqlda;
}

} // namespace

DirectFirebird::DirectFirebird(const QString& database, const QString& user,
                               const QString& password)
{
    // The parameter buffer must begin with its version byte.
    std::string dpb(1, char(isc_dpb_version1));
    addString(dpb, isc_dpb_user_name, user.toUtf8());
    addString(dpb, isc_dpb_password, password.toUtf8());
    addString(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("WIN1252")); // as our driver attaches
    const QByteArray name = database.toLocal8Bit();
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, short(name.size()), name.constData(), &m_database,
                        short(dpb.size()), dpb.data());
    check(status, "attach");
}

DirectFirebird::~DirectFirebird()
{
    ISC_STATUS_ARRAY status;
    // Detaching is skipped while the handle is still 0.
    if (m_database)
        isc_detach_database(status, &m_database);
}

double DirectFirebird::runMs(const QString& sql, int maxRows)
{
    ISC_STATUS_ARRAY status;
    isc_tr_handle transaction = 0;
    isc_start_transaction(status, &transaction, 1, &m_database, 0, nullptr);
    check(status, "start");
    QElapsedTimer timer;
    // The timer starts after the transaction has started, so only allocating, preparing,
    // executing, fetching and freeing are timed.
    timer.start();
    isc_stmt_handle statement = 0;
    isc_dsql_allocate_statement(status, &m_database, &statement);
    check(status, "allocate");
    // Sixteen columns are allotted first; prepare reports the real count in sqld.
    Sqlda out = newSqlda(16);
    const QByteArray text = sql.toUtf8();
    isc_dsql_prepare(status, &transaction, &statement, 0, text.constData(), SQL_DIALECT_V6,
                     out.get());
    check(status, "prepare");
    // When there are more columns, a descriptor of the right size is made and described again;
    // with 20 columns, for example, that is newSqlda(20).
    if (out->sqld > out->sqln) {
        out = newSqlda(out->sqld);
        isc_dsql_describe(status, &statement, SQLDA_VERSION1, out.get());
        check(status, "describe");
    }
    // A buffer for each column, as wide as the server describes it.
    std::vector<std::vector<char>> buffers(size_t(out->sqld));
    std::vector<short> nulls(size_t(out->sqld));
    for (int c = 0; c < out->sqld; ++c) {
        XSQLVAR& column = out->sqlvar[c];
        // The low bit of sqltype is the nullable flag and is masked off. A VARYING value carries a
        // 2-byte length before its text, hence the extra 2 bytes.
        const bool varying = (column.sqltype & ~1) == SQL_VARYING;
        buffers[size_t(c)].resize(size_t(column.sqllen) + (varying ? 2 : 0));
        column.sqldata = buffers[size_t(c)].data();
        // Each column gets its own null indicator, which the fetch sets for null values.
        column.sqlind = &nulls[size_t(c)];
    }
    // No input descriptor is passed, so the statement can take no parameters.
    isc_dsql_execute(status, &transaction, &statement, SQLDA_VERSION1, nullptr);
    check(status, "execute");
    int rows = 0;
    ISC_STATUS fetched = 0;
    // A fetch returns 0 for a row and 100 at the end of the cursor. The loop also stops at maxRows
    // and leaves the remaining rows unfetched: maxRows 200 reads at most 200.
    while ((maxRows < 0 || rows < maxRows) &&
           (fetched = isc_dsql_fetch(status, &statement, SQLDA_VERSION1, out.get())) == 0)
        ++rows;
    // Only results other than 0 and 100 are errors.
    if (fetched != 0 && fetched != 100)
        check(status, "fetch");
    isc_dsql_free_statement(status, &statement, DSQL_drop);
    // The time is taken after the statement is freed and before the commit.
    const double ms = timer.nsecsElapsed() / 1e6;
    isc_commit_transaction(status, &transaction);
    check(status, "commit");
    return ms;
}

} // namespace tfx::bench
