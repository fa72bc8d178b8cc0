/*
 * Reads a client-library status vector and turns it into engine errors. errorCodes walks the
 * vector's kind and argument slots and keeps each isc_arg_gds code, and lostConnection matches
 * those codes against kLostConnection. raise pairs each line fb_interpret produces with the code
 * at the same position before throwing EDBEngineError.
 */
#include "FirebirdStatus.h"

#include "EDBEngineError.h"
#include "FirebirdText.h"

#include <cstring>

namespace tfx::firebird {

namespace {

constexpr ISC_STATUS kLostConnection[] = {
    isc_network_error,      isc_net_read_err, isc_net_write_err, isc_conn_lost,
    isc_lost_db_connection, isc_att_shutdown, isc_shutdown,      isc_bad_db_handle};

// The error codes of a status vector, one per message that fb_interpret will produce.
QList<ISC_STATUS> errorCodes(const ISC_STATUS* v)
{
    QList<ISC_STATUS> codes;
    // Each entry is a kind followed by its arguments. Only isc_arg_cstring takes two slots (length
    // and pointer) and every other kind takes one, so p skips one or two slots.
    for (const ISC_STATUS* p = v; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds)
            codes << *p;
        if (kind == isc_arg_cstring)
            p += 2;
        else
            p += 1;
    }
    return codes;
}

} // namespace

bool FirebirdStatus::lostConnection() const
{
    for (const ISC_STATUS code : errorCodes(m_vector)) {
        for (const ISC_STATUS lost : kLostConnection) {
            if (code == lost)
                return true;
        }
    }
    return false;
}

void FirebirdStatus::raise(const QString& context) const
{
    const QList<ISC_STATUS> codes = errorCodes(m_vector);
    QList<EDBEngineError::Entry> entries;
    const ISC_STATUS* p = m_vector;
    char line[1024];
    // fb_interpret moves p past the entries it used and returns 0 once none remain.
    while (fb_interpret(line, sizeof line, &p) > 0) {
        // Lines beyond the collected codes get dbierr::SqlError.
        const int code =
            entries.size() < codes.size() ? int(codes[entries.size()]) : dbierr::SqlError;
        entries << EDBEngineError::Entry{code,
                                         fromConnectionText(line, qsizetype(std::strlen(line)))};
    }
    // A vector that yields no line still throws one entry, with the first code or SqlError.
    if (entries.isEmpty())
        entries << EDBEngineError::Entry{codes.isEmpty() ? dbierr::SqlError : int(codes.first()),
                                         QString()};
    if (!context.isEmpty())
        entries << EDBEngineError::Entry{dbierr::SqlError, context};
    throw EDBEngineError(entries);
}

} // namespace tfx::firebird
