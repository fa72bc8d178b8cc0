#include "ParadoxRecordPatcher.h"

#include "EDBEngineError.h"
#include "ParadoxBlockChain.h"
#include "ParadoxCipher.h"
#include "ParadoxErrors.h"
#include "ParadoxFieldEncoder.h"
#include "ParadoxHeaderLayout.h"
#include "ParadoxIndexCatalog.h"
#include "ParadoxMemoryBlocks.h"
#include "ParadoxTableCache.h"
#include "ParadoxTableReader.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstring>
#include <exception>

namespace tfx::paradox {

namespace {

constexpr int changeCounterOffset = headerOffset::changeCount1;

[[noreturn]] void refuse(int code, const QString& message, const QString& path)
{
    throwFileError(code, message, path);
}

bool sameValue(const QVariant& stored, const QVariant& fetched)
{
    if (stored.isNull() || fetched.isNull())
        return stored.isNull() && fetched.isNull();
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        return fetched.canConvert<qint64>() && fetched.toLongLong() == stored.toLongLong() &&
               (fetched.typeId() != QMetaType::Double ||
                fetched.toDouble() == double(stored.toLongLong()));
    case QMetaType::Double:
        return fetched.canConvert<double>() && fetched.toDouble() == stored.toDouble();
    case QMetaType::Bool:
        return fetched.typeId() == QMetaType::Bool && fetched.toBool() == stored.toBool();
    default:
        return stored == fetched;
    }
}

// The bytes of `value` in the record format of `f`, exactly f.length of them.
QByteArray encodeValue(const FieldInfo& f, const TextCodec& codec, const QVariant& value,
                       const QString& path)
{
    QByteArray out(f.length, '\0');
    const FieldEncodeResult result =
        encodeFieldValue(f.type, f.sizeByte, value, codec, ValueMatch::Converted,
                         reinterpret_cast<uchar*>(out.data()));
    if (result.status == FieldEncodeStatus::NotInCodePage)
        refuse(dbierr::WriteError,
               QStringLiteral("Text for field '%1' has characters the table's code page "
                              "cannot hold.")
                   .arg(f.name),
               path);
    // Memo, BLOB and AutoInc values are never ours to write (checkPatchable refuses them
    // first); a NULL is all zero bytes in every type.
    const bool ours = !isBlobType(f.type) && f.type != PxType::AutoInc;
    if (!result.ok() || (!ours && !value.isNull()))
        refuse(dbierr::WriteError, QStringLiteral("Invalid value for field '%1'.").arg(f.name),
               path);
    return out;
}

void checkPatchable(const TableHeader& h, int field, const QString& path)
{
    const FieldInfo& f = h.fields[field];
    const auto cannot = [&](const QString& why) {
        refuse(dbierr::WriteError,
               QStringLiteral("Field '%1' cannot be written in place: %2").arg(f.name, why), path);
    };
    if (isBlobType(f.type))
        cannot(QStringLiteral("memo and BLOB values live in the .MB file."));
    if (f.type == PxType::AutoInc)
        cannot(QStringLiteral("AutoInc values are given by the table."));
    if (field < h.keyFields)
        cannot(QStringLiteral("it is part of the primary key."));
    for (const IndexDescription& index : indexesOf(path, h)) {
        if (!index.primary && index.maintained && index.fields.contains(field))
            cannot(QStringLiteral("a maintained secondary index covers it."));
    }
}

// How long a post keeps trying while another program writes the table or holds a lock on
// the record, before it gives up with an error.
constexpr int patienceMs = 1500;
// After the bytes are written, the pause before they are read back a last time: a program that
// read the block before our write and writes it back a moment later shows by then.
constexpr int settleMs = 15;

enum class Outcome
{
    Done,
    Again, // the file or the record moved under us, or is locked: find the record anew
};

// What one attempt learnt that the next needs.
struct Progress
{
    bool written = false; // our bytes went into some version of the file
    bool locked = false;  // the last attempt found the record locked
    // Our record as last found, decrypted; the bytes of the field and where they lie in it;
    // the bytes of its key (0 for a table without one).
    QByteArray record;
    QByteArray newBytes;
    int fieldFrom = 0;
    int keyBytes = 0;
};

std::unique_ptr<TableFile> openForWriting(const QString& path)
{
    TableFile::OpenError openError = TableFile::OpenError::None;
    auto file = TableFile::open(path, TableFile::Access::ReadWrite, &openError);
    if (!file && openError == TableFile::OpenError::NotFound)
        refuse(dbierr::NoSuchTable, QStringLiteral("Table does not exist."), path);
    if (!file && openError == TableFile::OpenError::NotRegularFile)
        refuse(dbierr::ReadError, QStringLiteral("Not a regular file."), path);
    if (!file || file->isMarkedReadOnly())
        refuse(dbierr::FileNoAccess, QStringLiteral("Table is read only."), path);
    return file;
}

// Whether the file at `path` is still the one open as `file` (not renamed over, not re-created).
bool stillAtPath(const TableFile& file, const QString& path)
{
    const auto atPath = TableFile::stampOf(path);
    const auto open = file.stamp();
    return atPath && open && atPath->device == open->device && atPath->inode == open->inode;
}

// Block `number` as the file holds it now, decrypted, or empty when it cannot be read.
QByteArray currentBlock(const TableFile& file, const TableHeader& h, int number)
{
    // A last block the file ends inside is read as far as the file goes, zeros past its end:
    // the records the block counts lie inside the file (the chain walk saw to that).
    const int stored = h.storedBytes(number);
    QByteArray block(h.blockSize, '\0');
    if (stored <= 0 || !file.readAt(h.blockOffset(number), block.data(), stored))
        return {};
    if (h.isEncrypted())
        decryptBlock(reinterpret_cast<uchar*>(block.data()), block.size(), h.key, quint32(number));
    return block;
}

// The record in `slot` of a decrypted block, provided the block's header still counts it.
QByteArray recordIn(const TableHeader& h, const QByteArray& block, int slot)
{
    if (block.size() != h.blockSize)
        return {};
    const int count = recordsInBlock(h, reinterpret_cast<const uchar*>(block.constData()));
    if (slot >= count)
        return {};
    return block.mid(6 + slot * h.recordSize, h.recordSize);
}

// One try at the post: the file read as it is now, the record found in it, locked, checked,
// written and read back.
class PatchAttempt
{
public:
    PatchAttempt(const QString& path, const RecordUpdate& update, TableCache& cache,
                 Progress& progress)
        : m_path(path), m_update(update), m_cache(cache), m_progress(progress)
    {}

    Outcome run();
    // After the last try: whether a write of an earlier one is in the file all the same.
    bool writtenAfterAll() const { return !m_progress.record.isEmpty() && holdsOurRecord(); }

private:
    bool readTable();
    void checkWritable();
    qsizetype findRow() const;
    bool rowHolds(qsizetype row, bool fetchedTarget) const;
    void locate(qsizetype row);
    Outcome write();
    bool isOurs(const QByteArray& record) const;
    bool holdsWrittenBytes(const QByteArray& record) const;
    bool holdsOurRecord() const;
    bool sameOutsideField(const char* record, const QByteArray& other) const;
    bool repairMisplaced(const QByteArray& blockBefore, const QByteArray& moved);

    const QString& m_path;
    const RecordUpdate& m_update;
    TableCache& m_cache;
    Progress& m_progress;
    std::unique_ptr<TableFile> m_file;
    QByteArray m_bytes;       // the whole file, one version of it
    FileStamp m_stamp;        // its stamp
    bool m_unsettled = false; // changed a moment before it was read: a write may have gone on
    std::shared_ptr<TableData> m_table;
    int m_target = -1;
    int m_fieldFrom = 0; // where the field lies in a record
    QByteArray m_newBytes;
    int m_block = 0;
    int m_slot = 0;
    QByteArray m_record; // the record as read, decrypted
};

Outcome PatchAttempt::run()
{
    m_file = openForWriting(m_path);
    if (!readTable())
        return Outcome::Again;
    checkWritable();
    const qsizetype row = findRow();
    if (row < 0) {
        if (m_unsettled || changedLately(m_stamp))
            return Outcome::Again; // perhaps read while a write was under way: read again
        throw EDBEngineError(dbierr::RecordChanged,
                             QStringLiteral("Record changed by another user."));
    }
    locate(row);
    const TableHeader& h = m_table->header;
    const qint64 recordStart = h.blockOffset(m_block) + 6 + qint64(m_slot) * h.recordSize;
    // Two copies of this program never check and write the same record, nor bump the counter,
    // at once; a program that takes no locks is met by the checks below instead.
    for (const auto& [at, length] : {std::pair<qint64, qint64>{recordStart, h.recordSize},
                                     std::pair<qint64, qint64>{changeCounterOffset, 1}}) {
        switch (m_file->tryLock(at, length)) {
        case TableFile::LockResult::Locked:
            break;
        case TableFile::LockResult::Busy:
            m_progress.locked = true;
            return Outcome::Again;
        case TableFile::LockResult::Failed:
            refuse(dbierr::FileNoAccess, QStringLiteral("Table cannot be locked."), m_path);
        }
    }
    m_progress.locked = false;
    return write();
}

// The whole file, as one version: read again when it changed meanwhile.
bool PatchAttempt::readTable()
{
    const auto before = m_file->stamp();
    if (!before)
        refuse(dbierr::ReadError, QStringLiteral("Cannot read file."), m_path);
    awaitNextStampTick(*before);
    const bool unsettled = changedLately(*before);
    auto bytes = m_file->readAll();
    if (m_file->stamp() != before)
        return false; // cut short or written meanwhile
    if (!bytes)
        refuse(dbierr::ReadError, QStringLiteral("Cannot read file."), m_path);
    m_bytes = *bytes;
    m_stamp = *before;
    m_unsettled = unsettled;
    try {
        m_table = TableReader::decode(m_bytes, m_path);
    } catch (const EDBEngineError&) {
        // A table caught half written reads as damaged; one that stays so is.
        if (m_file->stamp() != before || unsettled || changedLately(*before) ||
            !stillAtPath(*m_file, m_path))
            return false;
        throw;
    }
    return true;
}

void PatchAttempt::checkWritable()
{
    const TableHeader& h = m_table->header;
    m_cache.checkPassword(h);
    if (h.writeProtected)
        refuse(dbierr::FileNoAccess, QStringLiteral("Table is write protected."), m_path);
    if (h.needsRebuild())
        refuse(dbierr::FileNoAccess, QStringLiteral("Table needs to be rebuilt."), m_path);
    if (m_update.field < 0 || m_update.field >= m_update.columns.size() ||
        m_update.original.size() != m_update.columns.size())
        refuse(dbierr::WriteError, QStringLiteral("Invalid record update."), m_path);
    m_target = h.fieldIndex(m_update.columns[m_update.field].name);
    if (m_target < 0)
        refuse(dbierr::WriteError,
               QStringLiteral("Field '%1' not found.").arg(m_update.columns[m_update.field].name),
               m_path);
    checkPatchable(h, m_target, m_path);
    m_newBytes = encodeValue(h.fields[m_target], h.codec, m_update.value, m_path);
    m_fieldFrom = h.fields[m_target].offset;
    m_progress.newBytes = m_newBytes;
    m_progress.fieldFrom = m_fieldFrom;
    m_progress.keyBytes =
        h.keyFields > 0 ? h.fields[h.keyFields - 1].offset + h.fields[h.keyFields - 1].length : 0;
}

// Whether every fetched field of `row` still holds the fetched value; the written field either
// its fetched value or, with `fetchedTarget` false, the bytes this post writes.
bool PatchAttempt::rowHolds(qsizetype row, bool fetchedTarget) const
{
    const TableHeader& h = m_table->header;
    for (int i = 0; i < m_update.columns.size(); ++i) {
        const int f = h.fieldIndex(m_update.columns[i].name);
        if (f < 0)
            continue;
        if (f == m_target && !fetchedTarget) {
            if (encodeValue(h.fields[f], h.codec, m_table->value(f, row), m_path) != m_newBytes)
                return false;
            continue;
        }
        if (!sameValue(m_table->value(f, row), m_update.original[i]))
            return false;
    }
    return true;
}

// The record: the first whose fetched fields all still hold the fetched values. After a try
// whose bytes went into a file that was then replaced, the record may already carry them.
qsizetype PatchAttempt::findRow() const
{
    for (qsizetype r = 0; r < m_table->rowCount; ++r) {
        if (rowHolds(r, true))
            return r;
    }
    if (m_progress.written) {
        for (qsizetype r = 0; r < m_table->rowCount; ++r) {
            if (rowHolds(r, false))
                return r;
        }
    }
    return -1;
}

// Its block and slot, and its bytes.
void PatchAttempt::locate(qsizetype row)
{
    const TableHeader& h = m_table->header;
    qsizetype seen = 0;
    m_block = 0;
    MemoryBlocks blocks(h, reinterpret_cast<const uchar*>(m_bytes.constData()));
    walkBlocks(
        h, blocks,
        [&](const BlockVisit& b) {
            if (m_block == 0 && row < seen + b.count) {
                m_block = b.number;
                m_slot = int(row - seen);
                m_record =
                    QByteArray(reinterpret_cast<const char*>(b.block()) + 6 + m_slot * h.recordSize,
                               h.recordSize);
            }
            seen += b.count;
        },
        nullptr);
    m_progress.record = m_record;
}

Outcome PatchAttempt::write()
{
    const TableHeader& h = m_table->header;
    const int fieldAt = 6 + m_slot * h.recordSize + m_fieldFrom;

    // Under the lock, the record must still be where it was read, as it was read, in the file
    // at the path; else another program moved or changed it meanwhile.
    const QByteArray plain = currentBlock(*m_file, h, m_block);
    char counterByte = 0;
    if (!stillAtPath(*m_file, m_path) || recordIn(h, plain, m_slot) != m_record ||
        !m_file->readAt(changeCounterOffset, &counterByte, 1))
        return Outcome::Again;
    QByteArray patched = plain;
    patched.replace(fieldAt, m_newBytes.size(), m_newBytes);

    QByteArray before = plain, after = patched; // as stored: encrypted again where needed
    if (h.isEncrypted()) {
        encryptBlock(reinterpret_cast<uchar*>(before.data()), before.size(), h.key,
                     quint32(m_block));
        encryptBlock(reinterpret_cast<uchar*>(after.data()), after.size(), h.key, quint32(m_block));
    }
    // Only the bytes that differ are written (one range; in an encrypted block the changed
    // bytes stay inside the 256-byte chunks that hold the field).
    int first = -1, last = -1;
    for (int i = 0; i < h.storedBytes(m_block); ++i) {
        if (after[i] != before[i]) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    const qint64 blockStart = h.blockOffset(m_block);
    if (first >= 0) {
        // A write the system takes only in part (a full disk, a quota) is undone before the
        // error is raised: the bytes that did arrive go back to what they were.
        const qint64 at = blockStart + first;
        const int length = last - first + 1;
        const auto undo = [&] {
            m_file->writeAt(at, before.constData() + first, length);
            m_file->writeAt(changeCounterOffset, &counterByte, 1);
            m_file->flush();
            refuse(dbierr::WriteError, QStringLiteral("Cannot write file."), m_path);
        };
        if (!m_file->writeAt(at, after.constData() + first, length))
            undo();
        // Readers that keep blocks in memory notice a change by this counter.
        const char counter = char(uchar(counterByte) + 1);
        if (!m_file->writeAt(changeCounterOffset, &counter, 1) || !m_file->flush())
            undo();
        m_progress.written = true;

        // Read back at once: had another program moved the records between the check and the
        // write, our bytes went into the record now in this place and are taken out again.
        const QByteArray now = recordIn(h, currentBlock(*m_file, h, m_block), m_slot);
        if (!isOurs(now)) {
            if (!holdsWrittenBytes(now))
                return Outcome::Again; // overwritten by the other program: not written
            if (!repairMisplaced(plain, now))
                refuse(dbierr::WriteError, QStringLiteral("Cannot write file."), m_path);
            return Outcome::Again;
        }
    }

    // Read back once more after a moment, from the file at the path: a program that read the
    // block before our write and writes it back, or renames a copy over the file, shows now.
    m_file.reset(); // and with it the locks: another copy may go on meanwhile
    QThread::msleep(settleMs);
    return holdsOurRecord() ? Outcome::Done : Outcome::Again;
}

// Whether the file now at the path, read as one version, has our record with our bytes in any
// place.
bool PatchAttempt::holdsOurRecord() const
{
    const auto file = TableFile::open(m_path, TableFile::Access::Read, nullptr);
    // A write started a moment ago may still be under way, unseen by the time stamps: the file
    // must have stood still for that moment first.
    auto before = file ? file->stamp() : std::nullopt;
    for (int wait = 0; before && changedLately(*before) && wait < 20; ++wait) {
        QThread::msleep(5);
        before = file->stamp();
    }
    if (!before || changedLately(*before))
        return false;
    const auto bytes = file->readAll();
    if (!bytes || file->stamp() != before)
        return false;
    bool found = false;
    try {
        const auto* data = reinterpret_cast<const uchar*>(bytes->constData());
        const TableHeader h =
            parseHeader(data, bytes->size(), bytes->size(), m_path, FileKind::Table);
        if (h.recordSize != m_progress.record.size())
            return false;
        MemoryBlocks blocks(h, data);
        walkBlocks(
            h, blocks,
            [&](const BlockVisit& b) {
                const char* records = reinterpret_cast<const char*>(b.block()) + 6;
                for (int s = 0; s < b.count && !found; ++s)
                    found =
                        isOurs(QByteArray::fromRawData(records + s * h.recordSize, h.recordSize));
            },
            nullptr);
    } catch (const EDBEngineError&) {
        return false;
    }
    return found;
}

// Whether `record` is the one this post writes, holding the new value: its key (every byte
// but the field's, for a table without one) as read, and our bytes in the field.
bool PatchAttempt::isOurs(const QByteArray& record) const
{
    const Progress& p = m_progress;
    if (record.size() != p.record.size() ||
        record.mid(p.fieldFrom, p.newBytes.size()) != p.newBytes)
        return false;
    if (p.keyBytes > 0)
        return std::memcmp(record.constData(), p.record.constData(), size_t(p.keyBytes)) == 0;
    return sameOutsideField(record.constData(), p.record);
}

// Whether `record`, now in the place of ours, holds the bytes this try wrote there. Only the
// bytes of the field that differed from ours went in, so another record moved into the place
// meanwhile holds them amid bytes of its own field.
bool PatchAttempt::holdsWrittenBytes(const QByteArray& record) const
{
    if (record.size() != m_record.size())
        return false;
    for (int i = 0; i < m_newBytes.size(); ++i) {
        const int at = m_fieldFrom + i;
        if (m_newBytes[i] != m_record[at] && record[at] != m_newBytes[i])
            return false;
    }
    return true;
}

bool PatchAttempt::sameOutsideField(const char* a, const QByteArray& b) const
{
    const int to = m_progress.fieldFrom + int(m_progress.newBytes.size());
    return std::memcmp(a, b.constData(), size_t(m_progress.fieldFrom)) == 0 &&
           std::memcmp(a + to, b.constData() + to, size_t(b.size() - to)) == 0;
}

// The record now in our place is another one, moved there between the check and the write: its
// field is put back as the block read under the lock, or the whole file read before, held it.
// False when that cannot be told.
bool PatchAttempt::repairMisplaced(const QByteArray& blockBefore, const QByteArray& moved)
{
    const TableHeader& h = m_table->header;
    if (h.isEncrypted())
        return false;
    const char* original = nullptr;
    const int before = recordsInBlock(h, reinterpret_cast<const uchar*>(blockBefore.constData()));
    for (int s = 0; s < before && !original; ++s) {
        const char* candidate = blockBefore.constData() + 6 + s * h.recordSize;
        if (s != m_slot && sameOutsideField(candidate, moved))
            original = candidate;
    }
    if (!original) {
        MemoryBlocks blocks(h, reinterpret_cast<const uchar*>(m_bytes.constData()));
        walkBlocks(
            h, blocks,
            [&](const BlockVisit& b) {
                const char* records = reinterpret_cast<const char*>(b.block()) + 6;
                for (int s = 0; s < b.count && !original; ++s) {
                    const char* candidate = records + s * h.recordSize;
                    if (std::memcmp(candidate, m_record.constData(), size_t(h.recordSize)) != 0 &&
                        sameOutsideField(candidate, moved))
                        original = candidate;
                }
            },
            nullptr);
    }
    if (!original)
        return false;
    const qint64 at = h.blockOffset(m_block) + 6 + qint64(m_slot) * h.recordSize + m_fieldFrom;
    return m_file->writeAt(at, original + m_fieldFrom, m_newBytes.size()) && m_file->flush();
}

} // namespace

void RecordPatcher::apply(const QString& path, const RecordUpdate& update, TableCache& cache)
{
    QElapsedTimer clock;
    clock.start();
    Progress progress;
    std::exception_ptr failure;
    for (int attempt = 1;; ++attempt) {
        PatchAttempt patch(path, update, cache, progress);
        try {
            if (patch.run() == Outcome::Done)
                return;
        } catch (const EDBEngineError&) {
            // Once our bytes went into some version of the file, an error (the table caught
            // empty, the record out for a moment) is not the last word: the other program may
            // be writing them back.
            if (!progress.written)
                throw;
            failure = std::current_exception();
        }
        if (clock.elapsed() > patienceMs) {
            // Said as it is: a write that went in after all is not reported as failed.
            if (progress.written && patch.writtenAfterAll())
                return;
            if (failure)
                std::rethrow_exception(failure);
            if (progress.locked)
                refuse(dbierr::FileNoAccess, QStringLiteral("Table is locked by another program."),
                       path);
            refuse(dbierr::FileNoAccess,
                   QStringLiteral("Table is busy: another program is writing it."), path);
        }
        QThread::msleep(qMin(attempt, 20));
    }
}

} // namespace tfx::paradox
