/*
 * Prepares one DSQL statement on a transaction, describes its output columns and input parameters
 * into two FirebirdSqlda areas, and runs and fetches it. The constructor works in a fixed order:
 * convert the text, allocate a handle, prepare with the output described, fit and allocate the
 * output, then describe the input. Every failed call goes through the attachment's check, which
 * raises; the destructor only notes failures. Info requests read back the statement type and the
 * changed-row counts.
 */
#include "FirebirdStatement.h"

#include "FirebirdText.h"
#include "FirebirdValues.h"

namespace tfx::firebird {

namespace {

// Reads an info reply laid out as an item byte, a two-byte length, then that many bytes of value,
// with the numbers decoded by isc_vax_integer. Returns 0 when the reply starts with another item.
int infoInteger(const char* buffer, char item)
{
    if (buffer[0] != item)
        return 0;
    const short length = short(isc_vax_integer(buffer + 1, 2));
    return int(isc_vax_integer(buffer + 3, length));
}

} // namespace

FirebirdStatement::FirebirdStatement(FirebirdTransaction& transaction, const QString& sql)
    : m_transaction(transaction)
{
    // Converted first: text the connection cannot carry is refused before a handle exists.
    const QByteArray text = toConnectionText(sql);
    FirebirdAttachment& db = transaction.attachment();
    FirebirdStatus status;
    isc_dsql_allocate_statement(status.vector(), db.handle(), &m_handle);
    db.check(status);

    // Prepares in the attachment's dialect and describes the output at once into the default room
    // of 16 variables.
    isc_dsql_prepare(status.vector(), transaction.handle(), &m_handle, 0, text.constData(),
                     db.dialect(), m_output.get());
    db.check(status);
    // With more columns than room, sqld already holds the real count, so grow and describe again;
    // with 20 columns the second describe gets an area for 20.
    if (!m_output.fits()) {
        m_output.grow();
        isc_dsql_describe(status.vector(), &m_handle, SQLDA_VERSION1, m_output.get());
        db.check(status);
    }
    // Coercion must come before allocate, which sizes each buffer from the type and length as they
    // then stand.
    for (int i = 0; i < m_output.count(); ++i)
        coerceUnreadable(m_output.var(i));
    m_output.allocate();

    // The input area is described here but not given storage.
    isc_dsql_describe_bind(status.vector(), &m_handle, SQLDA_VERSION1, m_input.get());
    db.check(status);
    if (!m_input.fits()) {
        m_input.grow();
        isc_dsql_describe_bind(status.vector(), &m_handle, SQLDA_VERSION1, m_input.get());
        db.check(status);
    }

    const int type = statementType();
    // Plain selects and selects for update both fetch rows through a cursor; a type of 0 from a
    // missing reply counts as not a select.
    m_select = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

FirebirdStatement::~FirebirdStatement()
{
    // Only an allocated handle is dropped. Failures are noted rather than raised, since a
    // destructor must not throw, so a lost server still marks the attachment broken.
    if (m_handle) {
        FirebirdStatus status;
        isc_dsql_free_statement(status.vector(), &m_handle, DSQL_drop);
        if (status.failed())
            m_transaction.attachment().noteFailure(status);
    }
}

void FirebirdStatement::execute()
{
    FirebirdStatus status;
    // Areas with no variables are passed as null pointers.
    XSQLDA* in = m_input.count() > 0 ? m_input.get() : nullptr;
    // Output goes to the execute call only for a non-select, which returns its single row here; a
    // select leaves the output for fetch.
    XSQLDA* out = !m_select && m_output.count() > 0 ? m_output.get() : nullptr;
    isc_dsql_execute2(status.vector(), m_transaction.handle(), &m_handle, SQLDA_VERSION1, in, out);
    m_transaction.attachment().check(status);
    // Only a select leaves an open cursor for closeCursor to close.
    m_open = m_select;
}

bool FirebirdStatement::fetch()
{
    FirebirdStatus status;
    const ISC_STATUS result =
        isc_dsql_fetch(status.vector(), &m_handle, SQLDA_VERSION1, m_output.get());
    // 100 is the fetch's end-of-rows result; the cursor is closed and false returned without
    // raising.
    if (result == 100) {
        closeCursor();
        return false;
    }
    m_transaction.attachment().check(status);
    return true;
}

void FirebirdStatement::closeCursor()
{
    // Non-selects and already closed cursors return here, so repeated calls do nothing. The flag
    // is cleared before the free call, so a raising check cannot lead to a second close.
    if (!m_open)
        return;
    m_open = false;
    FirebirdStatus status;
    isc_dsql_free_statement(status.vector(), &m_handle, DSQL_close);
    m_transaction.attachment().check(status);
}

int FirebirdStatement::statementType()
{
    const char items[] = {isc_info_sql_stmt_type, isc_info_end};
    char buffer[16] = {};
    FirebirdStatus status;
    isc_dsql_sql_info(status.vector(), &m_handle, sizeof items, items, sizeof buffer, buffer);
    m_transaction.attachment().check(status);
    return infoInteger(buffer, isc_info_sql_stmt_type);
}

int FirebirdStatement::rowsAffected()
{
    const char items[] = {isc_info_sql_records, isc_info_end};
    char buffer[64] = {};
    FirebirdStatus status;
    isc_dsql_sql_info(status.vector(), &m_handle, sizeof items, items, sizeof buffer, buffer);
    m_transaction.attachment().check(status);
    // A reply without the records item counts as no rows changed.
    if (buffer[0] != isc_info_sql_records)
        return 0;
    // isc_info_sql_records, length, then one counter per kind of change.
    int total = 0;
    // Starts after the item byte and its two-byte length. Each entry is a kind byte, a two-byte
    // length and a value, and only update, delete and insert counts are added; an update changing
    // 3 rows contributes its update count of 3.
    for (const char* p = buffer + 3; p < buffer + sizeof buffer && *p != isc_info_end;) {
        const char kind = *p++;
        const short length = short(isc_vax_integer(p, 2));
        p += 2;
        const int count = int(isc_vax_integer(p, length));
        p += length;
        if (kind == isc_info_req_update_count || kind == isc_info_req_delete_count ||
            kind == isc_info_req_insert_count)
            total += count;
    }
    return total;
}

} // namespace tfx::firebird
