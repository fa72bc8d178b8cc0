/*
 * Keeps a connection's decoded tables by path. A kept table is handed out only while its file's
 * stamp and head bytes are unchanged and it holds every field asked for so far. Otherwise the file
 * is decoded again, with the old copy passed along for the blocks that are unchanged. Tables about
 * to be read can be decoded ahead on std::async threads, and table() takes those results over as
 * it would a kept copy. A protected table is released only once checkPassword finds a password
 * whose checksum equals the header key. Accepted keys are remembered, so later tables with that
 * key pass without asking.
 */
#include "ParadoxTableCache.h"

#include "EDBEngineError.h"
#include "ParadoxCipher.h"
#include "ParadoxTableReader.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tfx::paradox {

std::optional<FileVersion> FileVersion::of(const QString& path)
{
    auto file = TableFile::open(path, TableFile::Access::Read, nullptr);
    if (!file)
        return std::nullopt;
    const auto stamp = file->stamp();
    if (!stamp)
        return std::nullopt;
    // Only the first stampHeadSize bytes are kept, or fewer for a shorter file; a zero-length file
    // keeps an empty head and reads nothing.
    const qint64 length = qMin<qint64>(stampHeadSize, stamp->size);
    QByteArray head(qsizetype(length), Qt::Uninitialized);
    if (length > 0 && !file->readAt(0, head.data(), length))
        return std::nullopt;
    return FileVersion{*stamp, head};
}

TableCache::~TableCache()
{
    // Every read started ahead is waited for before the cache goes; its result is dropped.
    for (auto& [path, reading] : m_readingAhead)
        reading.wait();
}

FieldSet TableCache::fieldsAskedFor(const QString& path, const FieldSet& fields)
{
    const auto asked = m_fieldsAskedFor.constFind(path);
    // The set only grows: asking for fields {1} and then {3} decodes {1,3} on the second read, so
    // a table once read wide is never read narrower.
    const FieldSet wanted =
        asked == m_fieldsAskedFor.cend() ? fields : unitedFields(*asked, fields);
    m_fieldsAskedFor.insert(path, wanted);
    return wanted;
}

void TableCache::readAhead(const std::vector<ReadAhead>& tables)
{
    struct Start
    {
        const ReadAhead* table;
        FieldSet fields;
        qint64 work;
    };
    std::vector<Start> starts;
    for (const ReadAhead& t : tables) {
        // Skips tables already kept, already being read, or listed twice in this call.
        if (m_tables.contains(t.path) || m_readingAhead.contains(t.path) ||
            std::any_of(starts.cbegin(), starts.cend(),
                        [&](const Start& s) { return s.table->path == t.path; }))
            continue;
        // A protected table is decoded once its password was given, as table() does.
        try {
            const TableHeader header = TableReader::readHeader(t.path, FileKind::Table);
            // The password source is never asked from here; such a table waits for table() to ask.
            if (header.isEncrypted() && !m_acceptedKeys.contains(header.key) &&
                !fits(header.key, header))
                continue;
            const FieldSet wanted = fieldsAskedFor(t.path, t.fields);
            starts.push_back(Start{&t, wanted, TableReader::decodingWork(header, wanted)});
        } catch (const EDBEngineError&) {
            // the statement's own read reports it
        }
    }
    // Only the start with the most decoding work gets two threads, and on a tie max_element picks
    // the first. With no starts, heaviest is the end and matches none.
    const auto heaviest =
        std::max_element(starts.cbegin(), starts.cend(),
                         [](const Start& a, const Start& b) { return a.work < b.work; });
    for (auto s = starts.cbegin(); s != starts.cend(); ++s) {
        const QString path = s->table->path;
        const FieldSet wanted = s->fields;
        const TextWork work = s->table->work;
        const bool twoThreads = s == heaviest;
        try {
            // The lambda copies path, fields and work, so it does not depend on `tables` once this
            // call returns.
            m_readingAhead.emplace(path, std::async(std::launch::async, [=] {
                                       auto table =
                                           TableReader::read(path, nullptr, wanted, twoThreads);
                                       table->prepare(work);
                                       return table;
                                   }));
        } catch (const std::system_error&) {
            // no thread to spare: the statement reads the table itself
        }
    }
}

std::shared_ptr<const TableData> TableCache::takeReadAhead(const QString& path)
{
    const auto found = m_readingAhead.find(path);
    if (found == m_readingAhead.end())
        return nullptr;
    auto reading = std::move(found->second);
    m_readingAhead.erase(found);
    try {
        // get() waits for the read if it has not ended yet.
        return reading.get();
    } catch (...) {
        return nullptr; // raised again by the read that follows, if the file still gives it
    }
}

std::shared_ptr<const TableData> TableCache::table(const QString& path, const FieldSet& fields)
{
    const FieldSet wanted = fieldsAskedFor(path, fields);
    // The version read before stands for the blocks the change left as they were.
    std::shared_ptr<const TableData> previous = m_tables.take(path);
    if (!previous)
        previous = takeReadAhead(path);
    if (previous) {
        const auto now = FileVersion::of(path);
        // Reused only when the stamp and head match and every wanted field was decoded. The
        // password is still checked, since a copy read ahead whose password fitted has not had its
        // key accepted yet.
        if (now && *now == FileVersion{previous->stamp, previous->head} &&
            coversFields(previous->decodedFields, wanted)) {
            checkPassword(previous->header);
            m_tables.insert(path, previous);
            return previous;
        }
    }
    // The header is checked for the password before any block is decoded.
    const TableHeader header = TableReader::readHeader(path, FileKind::Table);
    checkPassword(header);
    std::shared_ptr<const TableData> fresh = TableReader::read(path, previous.get(), wanted);
    checkPassword(fresh->header); // the file may have changed between the two reads
    m_tables.insert(path, fresh);
    return fresh;
}

bool TableCache::fits(quint32 key, const TableHeader& header) const
{
    for (const QString& password : m_passwords.passwords()) {
        const auto bytes = header.codec.fromUnicode(password);
        if (passwordChecksum(bytes ? *bytes : password.toLatin1()) == key)
            return true;
    }
    return false;
}

void TableCache::checkPassword(const TableHeader& header)
{
    if (!header.isEncrypted() || m_acceptedKeys.contains(header.key))
        return;
    const QString tableName = QFileInfo(header.path).completeBaseName();
    // Asks again after each wrong password until one fits, or until the source declines, which
    // raises the error.
    while (!fits(header.key, header)) {
        if (!m_passwords.requestPassword(tableName)) {
            throw EDBEngineError(
                {EDBEngineError::Entry{dbierr::InvalidPassword,
                                       QStringLiteral("Invalid password.")},
                 EDBEngineError::Entry{dbierr::InvalidPassword,
                                       QStringLiteral("File: ") +
                                           QDir::toNativeSeparators(header.path)}});
        }
    }
    // From now on this table, and any other with the same key, pass without asking.
    m_acceptedKeys.insert(header.key);
}

void TableCache::forget(const QString& path)
{
    // Also waits for and discards any read started ahead, so the next table() decodes the file
    // afresh.
    m_tables.remove(path);
    takeReadAhead(path);
}

} // namespace tfx::paradox
