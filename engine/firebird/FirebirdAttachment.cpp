/*
 * Attaches to a Firebird database and keeps the handle until destruction, which detaches it. The
 * parameter block sends the user and password as UTF-8, the WIN1252 character set and a 15-second
 * connect timeout. After attaching, the SQL dialect is read from the database. check raises a
 * failed status, first marking the attachment broken when the connection was lost.
 */
#include "FirebirdAttachment.h"

namespace tfx::firebird {

namespace {

// Without a limit the client library waits three minutes for a host that does not answer.
constexpr int kConnectTimeoutSeconds = 15;

// Each item is a tag byte, a length byte, then the bytes, so a value is cut to 255 bytes.
void addString(QByteArray& dpb, char item, const QByteArray& value)
{
    dpb += item;
    dpb += char(qMin<qsizetype>(value.size(), 255));
    dpb += value.left(255);
}

QByteArray parameterBlock(const QString& user, const QString& password)
{
    QByteArray dpb;
    dpb += char(isc_dpb_version1);
    // Names and the file name go as UTF-8; the server converts the file name to its own.
    dpb += char(isc_dpb_utf8_filename);
    // A zero length: the item carries no value.
    dpb += char(0);
    addString(dpb, isc_dpb_user_name, user.toUtf8());
    addString(dpb, isc_dpb_password, password.toUtf8());
    addString(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("WIN1252"));
    // The timeout is a 4-byte little-endian number: 15 goes as 0F 00 00 00.
    dpb += char(isc_dpb_connect_timeout);
    dpb += char(4);
    for (int shift = 0; shift < 32; shift += 8)
        dpb += char((kConnectTimeoutSeconds >> shift) & 0xFF);
    return dpb;
}

} // namespace

FirebirdAttachment::FirebirdAttachment(const QString& serverName, const QString& user,
                                       const QString& password)
{
    const QByteArray name = serverName.toUtf8();
    const QByteArray dpb = parameterBlock(user, password);
    FirebirdStatus status;
    isc_attach_database(status.vector(), short(name.size()), name.constData(), &m_handle,
                        short(dpb.size()), dpb.constData());
    // A failed attach raises here, before the dialect is read.
    status.check();
    readDialect();
}

FirebirdAttachment::~FirebirdAttachment()
{
    if (m_handle) {
        FirebirdStatus status;
        isc_detach_database(status.vector(), &m_handle);
    }
}

void FirebirdAttachment::noteFailure(const FirebirdStatus& status)
{
    if (status.lostConnection())
        m_broken = true;
}

void FirebirdAttachment::check(const FirebirdStatus& status)
{
    if (!status.failed())
        return;
    noteFailure(status);
    status.raise();
}

void FirebirdAttachment::readDialect()
{
    const char items[] = {isc_info_db_sql_dialect, isc_info_end};
    char buffer[32] = {};
    FirebirdStatus status;
    isc_database_info(status.vector(), &m_handle, sizeof items, items, sizeof buffer, buffer);
    // A failed query or an unexpected reply leaves m_dialect as it was.
    if (status.failed() || buffer[0] != isc_info_db_sql_dialect)
        return;
    // The reply holds the tag, a 2-byte little-endian length, then the value: length 1 and byte 3
    // give dialect 3.
    const short length = short(isc_vax_integer(buffer + 1, 2));
    const ISC_LONG dialect = isc_vax_integer(buffer + 3, length);
    // Only 1 and 3 are taken; any other value leaves m_dialect unchanged.
    if (dialect == 1 || dialect == 3)
        m_dialect = static_cast<unsigned short>(dialect);
}

} // namespace tfx::firebird
