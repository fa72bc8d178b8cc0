#include "ParadoxRecordPatcher.h"

#include "EDBEngineError.h"
#include "ParadoxBlockChain.h"
#include "ParadoxCipher.h"
#include "ParadoxErrors.h"
#include "ParadoxIndexCatalog.h"
#include "ParadoxMemoryBlocks.h"
#include "ParadoxTableCache.h"
#include "ParadoxTableReader.h"

#include <QDateTime>
#include <cmath>
#include <cstring>

namespace tfx::paradox {

namespace {

constexpr int changeCounterOffset = 0x2D;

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
    auto* d = reinterpret_cast<uchar*>(out.data());
    const auto invalid = [&]() -> QByteArray {
        refuse(dbierr::WriteError, QStringLiteral("Invalid value for field '%1'.").arg(f.name),
               path);
    };
    if (value.isNull())
        return out; // NULL is all zero bytes in every type
    bool ok = true;
    switch (f.type) {
    case PxType::Alpha: {
        const auto bytes = codec.fromUnicode(value.toString());
        if (!bytes)
            refuse(dbierr::WriteError,
                   QStringLiteral("Text for field '%1' has characters the table's code page "
                                  "cannot hold.")
                       .arg(f.name),
                   path);
        // Cut to the width in bytes; the rest stays zero.
        const QByteArray cut = bytes->left(f.length);
        std::memcpy(d, cut.constData(), size_t(cut.size()));
        return out;
    }
    case PxType::Short:
    case PxType::Long: {
        const qint64 v = value.toLongLong(&ok);
        const qint64 limit = f.type == PxType::Short ? 32767 : 2147483647;
        if (!ok || v < -limit || v > limit)
            invalid();
        encodeInteger(d, f.length, v);
        return out;
    }
    case PxType::Number:
    case PxType::Money: {
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            invalid();
        encodeDouble(d, v);
        return out;
    }
    case PxType::BCD:
        if (!encodeBcd(d, value.toDouble(&ok), f.sizeByte) || !ok)
            invalid();
        return out;
    case PxType::Date: {
        const qint32 day = dateToDayNumber(value.toDate());
        if (day <= 0)
            invalid();
        encodeInteger(d, 4, day);
        return out;
    }
    case PxType::Time: {
        const QTime t = value.toTime();
        if (!t.isValid())
            invalid();
        encodeInteger(d, 4, timeToMilliseconds(t));
        return out;
    }
    case PxType::Timestamp: {
        const double ms = dateTimeToTimestamp(value.toDateTime());
        if (ms <= 0)
            invalid();
        encodeDouble(d, ms);
        return out;
    }
    case PxType::Logical: {
        bool truth;
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString();
            if (s != QLatin1String("T") && s != QLatin1String("F"))
                invalid();
            truth = s == QLatin1String("T");
        } else {
            truth = value.toBool();
        }
        encodeLogical(d, truth);
        return out;
    }
    case PxType::Bytes: {
        const QByteArray bytes = value.toByteArray().left(f.length);
        std::memcpy(d, bytes.constData(), size_t(bytes.size()));
        return out;
    }
    default:
        invalid();
    }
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

} // namespace

void RecordPatcher::apply(const QString& path, const RecordUpdate& update, TableCache& cache)
{
    TableFile::OpenError openError = TableFile::OpenError::None;
    auto file = TableFile::open(path, TableFile::Access::ReadWrite, &openError);
    if (!file && openError == TableFile::OpenError::NotFound)
        refuse(dbierr::NoSuchTable, QStringLiteral("Table does not exist."), path);
    if (!file || file->isMarkedReadOnly())
        refuse(dbierr::FileNoAccess, QStringLiteral("Table is read only."), path);
    switch (file->tryLockExclusive()) {
    case TableFile::LockResult::Locked:
        break;
    case TableFile::LockResult::Busy:
        refuse(dbierr::FileNoAccess, QStringLiteral("Table is locked by another program."), path);
    case TableFile::LockResult::Failed:
        refuse(dbierr::FileNoAccess, QStringLiteral("Table cannot be locked."), path);
    }

    // The file as it is now, read under the lock; never the cached copy.
    const auto bytes = file->readAll();
    if (!bytes)
        refuse(dbierr::ReadError, QStringLiteral("Cannot read file."), path);
    const auto table = TableReader::decode(*bytes, path);
    const TableHeader& h = table->header;
    cache.checkPassword(h);
    if (h.writeProtected)
        refuse(dbierr::FileNoAccess, QStringLiteral("Table is write protected."), path);
    if (h.needsRebuild())
        refuse(dbierr::FileNoAccess, QStringLiteral("Table needs to be rebuilt."), path);

    if (update.field < 0 || update.field >= update.columns.size() ||
        update.original.size() != update.columns.size())
        refuse(dbierr::WriteError, QStringLiteral("Invalid record update."), path);
    const int target = h.fieldIndex(update.columns[update.field].name);
    if (target < 0)
        refuse(dbierr::WriteError,
               QStringLiteral("Field '%1' not found.").arg(update.columns[update.field].name),
               path);
    checkPatchable(h, target, path);
    const QByteArray newBytes = encodeValue(h.fields[target], h.codec, update.value, path);

    // The record: the first whose fetched fields all still hold the fetched values.
    QList<QPair<int, int>> identifying; // table field, fetched column
    for (int i = 0; i < update.columns.size(); ++i) {
        const int f = h.fieldIndex(update.columns[i].name);
        if (f >= 0)
            identifying << qMakePair(f, i);
    }
    qsizetype row = -1;
    for (qsizetype r = 0; r < table->rowCount && row < 0; ++r) {
        bool same = true;
        for (const auto& [f, i] : identifying) {
            if (!sameValue(table->value(f, r), update.original[i])) {
                same = false;
                break;
            }
        }
        if (same)
            row = r;
    }
    if (row < 0) {
        throw EDBEngineError(dbierr::RecordChanged,
                             QStringLiteral("Record changed by another user."));
    }

    // Its block and slot.
    int blockNumber = 0, slot = 0;
    qsizetype seen = 0;
    MemoryBlocks blocks(h, reinterpret_cast<const uchar*>(bytes->constData()));
    walkBlocks(
        h, blocks,
        [&](const BlockVisit& b) {
            if (blockNumber == 0 && row < seen + b.count) {
                blockNumber = b.number;
                slot = int(row - seen);
            }
            seen += b.count;
        },
        nullptr);

    const qint64 blockStart = h.blockOffset(blockNumber);
    const int fieldInBlock = blockHeaderSize + slot * h.recordSize + h.fields[target].offset;
    // A last block the file ends inside is worked on whole, zeros past the end; the field and
    // the cipher chunks that hold it lie inside the file (the walk saw to that).
    const int stored = h.storedBytes(blockNumber);
    QByteArray block = bytes->mid(qsizetype(blockStart), stored);
    block.append(QByteArray(h.blockSize - stored, '\0'));
    auto* plain = reinterpret_cast<uchar*>(block.data());
    if (h.isEncrypted())
        decryptBlock(plain, block.size(), h.key, quint32(blockNumber));
    std::memcpy(plain + fieldInBlock, newBytes.constData(), size_t(newBytes.size()));
    if (h.isEncrypted())
        encryptBlock(plain, block.size(), h.key, quint32(blockNumber));

    // Only the bytes that differ are written (one range; in an encrypted block the changed
    // bytes stay inside the 256-byte chunks that hold the field).
    const char* before = bytes->constData() + blockStart;
    int first = -1, last = -1;
    for (int i = 0; i < stored; ++i) {
        if (block[i] != before[i]) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return; // the field already holds the value
    // A write the system takes only in part (a full disk, a quota) is undone before the error
    // is raised: the bytes that did arrive go back to what they were.
    const qint64 at = blockStart + first;
    const int length = last - first + 1;
    const char oldCounter = bytes->at(changeCounterOffset);
    const auto undo = [&] {
        file->writeAt(at, before + first, length);
        file->writeAt(changeCounterOffset, &oldCounter, 1);
        file->flush();
        refuse(dbierr::WriteError, QStringLiteral("Cannot write file."), path);
    };
    if (!file->writeAt(at, block.constData() + first, length))
        undo();
    // Readers that keep blocks in memory notice a change by this counter.
    const char counter = char(uchar(h.changeCount1 + 1));
    if (!file->writeAt(changeCounterOffset, &counter, 1) || !file->flush())
        undo();
}

} // namespace tfx::paradox
