/*
 * Appends one record in place at the tail of an existing Paradox table's block chain. The
 * constructor reads the header once and refuses tables it will not touch. append reads the header
 * again, encodes the values, and counts the records in the last block to choose between that block
 * and a new one. For a keyed table it checks key order and works out the .PX changes before
 * writing anything. It then writes the record or new block, relinks the old last block, writes the
 * header and, last of all, the index. readAt and writeAt turn short reads and failed writes into
 * Exception.
 */
#include "ParadoxRecordAppender.h"

#include "Exception.h"
#include "ParadoxBlockChain.h"
#include "ParadoxBlockLinks.h"
#include "ParadoxFieldEncoder.h"
#include "ParadoxPrimaryIndexAppend.h"
#include "ParadoxTableReader.h"

#include <QDateTime>
#include <QFile>
#include <optional>

namespace tfx::paradox {

namespace {

// A failed seek leaves data empty, so a bad offset and a short read both end in the same
// exception.
QByteArray readAt(QFile& file, qint64 offset, qint64 bytes)
{
    QByteArray data;
    if (file.seek(offset))
        data = file.read(bytes);
    if (data.size() != bytes)
        throw Exception(QStringLiteral("Cannot read %1").arg(file.fileName()));
    return data;
}

void writeAt(QFile& file, qint64 offset, const QByteArray& bytes)
{
    // Each write is flushed before the next step runs, so the data block reaches the file before
    // the header that counts it.
    if (!file.seek(offset) || file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(
            QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

uchar* bytesOf(QByteArray& data)
{
    return reinterpret_cast<uchar*>(data.data());
}

// The table's .PX beside it, whatever the case of its extension; empty when there is none.
QString primaryIndexPath(const QString& tablePath)
{
    // Drops a three-character extension such as ".DB", so "T.DB" gives "T", and then probes "T.PX"
    // and "T.px" only.
    const QString base = tablePath.left(tablePath.size() - 3);
    for (const QString& extension : {QStringLiteral(".PX"), QStringLiteral(".px")}) {
        if (QFile::exists(base + extension))
            return base + extension;
    }
    return QString();
}

} // namespace

ParadoxRecordAppender::ParadoxRecordAppender(QString path) : m_path(std::move(path))
{
    const TableHeader header = TableReader::readHeader(m_path, FileKind::Table);
    // Write-protected tables are refused here as well.
    if (header.isEncrypted() || header.needsRebuild() || header.writeProtected)
        throw Exception(QStringLiteral("Records are not appended to %1").arg(m_path));
}

QByteArray ParadoxRecordAppender::encode(const TableHeader& header, const QVariantList& values,
                                         quint32& autoInc) const
{
    if (values.size() != header.fields.size())
        throw Exception(QStringLiteral("%1 values for the %2 fields of %3")
                            .arg(values.size())
                            .arg(header.fields.size())
                            .arg(m_path));
    // Starts zero-filled, so any byte that encodeFieldValue leaves alone stays 0.
    QByteArray record(header.recordSize, '\0');
    for (int f = 0; f < header.fields.size(); ++f) {
        const FieldInfo& field = header.fields[f];
        QVariant value = values[f];
        if (field.type == PxType::AutoInc) {
            // A null AutoInc takes the header's counter plus one, so a counter of 41 gives 42. An
            // explicit 100 raises autoInc to 100.
            if (value.isNull())
                value = qint64(header.autoInc) + 1;
            autoInc = qMax(autoInc, quint32(value.toLongLong()));
        }
        // ValueMatch::Converted lets a value be converted into the field's type, unlike the table
        // writer's exact matching.
        const FieldEncodeResult result =
            encodeFieldValue(field.type, field.sizeByte, value, header.codec, ValueMatch::Converted,
                             bytesOf(record) + field.offset);
        if (!result.ok())
            throw Exception(QStringLiteral("%1 cannot hold %2").arg(field.name, value.toString()));
    }
    return record;
}

ParadoxRecordAppender::Appended ParadoxRecordAppender::append(const QVariantList& values)
{
    // Read again rather than kept from the constructor, so the counts that other programs wrote
    // meanwhile are the ones updated.
    const TableHeader header = TableReader::readHeader(m_path, FileKind::Table);
    Appended appended;
    quint32 autoInc = header.autoInc;
    const QByteArray record = encode(header, values, autoInc);
    // Set only when encoding raised the high-water mark. An explicit value at or below the counter
    // leaves it 0.
    if (autoInc != header.autoInc)
        appended.autoInc = autoInc;

    QFile file(m_path);
    if (!file.open(QIODevice::ReadWrite))
        throw Exception(QStringLiteral("Cannot open %1: %2").arg(m_path, file.errorString()));
    QByteArray head = readAt(file, 0, header.headerSize);
    // A firstBlock of 0 means the chain is empty, whatever lastBlock holds.
    const int last = header.firstBlock == 0 ? 0 : header.lastBlock;
    int count = 0;
    if (last > 0) {
        const QByteArray links = readAt(file, header.blockOffset(last), blockHeaderSize);
        count = recordsInBlock(header, reinterpret_cast<const uchar*>(links.constData()));
        if (count < 0)
            throw Exception(QStringLiteral("The last block of %1 is damaged").arg(m_path));
    }
    // With 20 records allowed per block and 20 in the last one, the record goes into a new block
    // numbered fileBlocks+1, for example 8 in a 7-block file.
    appended.newBlock = last == 0 || count >= header.maxRecordsPerBlock();
    appended.block = appended.newBlock ? header.fileBlocks + 1 : last;

    // A keyed table stays in key order, and its primary index is checked before any write.
    std::optional<ParadoxPrimaryIndexAppend> index;
    if (header.isKeyed() && header.keyFields > 0) {
        // Key fields lead the record, so the key ends at the first non-key field's offset. With
        // offsets 0, 4 and 14 and two key fields, that is 14 bytes.
        const int keyLength = header.keyFields < header.fields.size()
                                  ? header.fields[header.keyFields].offset
                                  : header.recordSize;
        const QByteArray key = record.left(keyLength);
        // The comparison is bytewise and strict, so an equal key is refused too. It is skipped
        // only when there is no record yet.
        if (count > 0 && key <= readAt(file,
                                       header.blockOffset(last) + blockHeaderSize +
                                           qint64(count - 1) * header.recordSize,
                                       keyLength))
            throw Exception(
                QStringLiteral("The key does not come after the last one of %1").arg(m_path));
        const QString indexPath = primaryIndexPath(m_path);
        // Built before any write, so an index that cannot take the record throws while the table
        // is still unchanged.
        if (!indexPath.isEmpty())
            index.emplace(indexPath, key, appended.block, appended.newBlock, last);
    }

    if (!appended.newBlock) {
        // Into the room after the last record, then the block's last-record offset.
        QByteArray links = readAt(file, header.blockOffset(last), blockHeaderSize);
        // The record is written before the block header that counts it, so the block never claims
        // a record that is not there yet.
        setRecordsInBlock(bytesOf(links), count + 1, header.recordSize);
        writeAt(file,
                header.blockOffset(last) + blockHeaderSize + qint64(count) * header.recordSize,
                record);
        writeAt(file, header.blockOffset(last), links);
    } else {
        // A new block after the last one in the file, then the link to it from the old end.
        QByteArray block(header.blockSize, '\0');
        // The new block has no next block, and the old last block as its previous one. It goes at
        // fileBlocks+1, just past the end of the file.
        setBlockLinks(bytesOf(block), 0, last);
        setRecordsInBlock(bytesOf(block), 1, header.recordSize);
        block.replace(blockHeaderSize, record.size(), record);
        writeAt(file, header.blockOffset(appended.block), block);
        if (last > 0) {
            QByteArray links = readAt(file, header.blockOffset(last), blockHeaderSize);
            // The old last block keeps its previous-block link from bytes 2..3 and now points
            // forward to the new block.
            setBlockLinks(bytesOf(links), appended.block, headerU16(bytesOf(links) + 2));
            writeAt(file, header.blockOffset(last), links);
        }
    }

    uchar* h = bytesOf(head);
    putHeaderU32(h + headerOffset::numRecords, header.numRecords + 1);
    if (appended.newBlock) {
        // fileBlocks, blocksInUse and maxBlocks all become the new block count.
        const quint32 blocks = quint32(header.fileBlocks + 1);
        putHeaderU16(h + headerOffset::fileBlocks, blocks);
        putHeaderU16(h + headerOffset::blocksInUse, blocks);
        putHeaderU16(h + headerOffset::maxBlocks, blocks);
        putHeaderU16(h + headerOffset::lastBlock, quint32(appended.block));
        if (last == 0)
            putHeaderU16(h + headerOffset::firstBlock, quint32(appended.block));
    }
    if (appended.autoInc)
        putHeaderU32(h + headerOffset::autoInc, appended.autoInc);
    if (header.longHeader)
        putHeaderU32(h + headerOffset::updateTime, quint32(QDateTime::currentSecsSinceEpoch()));
    // This byte counter wraps from 255 to 0.
    h[headerOffset::changeCount1] = uchar(h[headerOffset::changeCount1] + 1);
    // Only the first longHeaderSize bytes go back, and the index is written after the table. If
    // the index write fails, the table change stays.
    writeAt(file, 0, head.left(longHeaderSize));
    if (index)
        index->write();
    return appended;
}

} // namespace tfx::paradox
