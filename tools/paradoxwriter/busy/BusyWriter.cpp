/*
 * Flips a Paradox table between two versions without locks, and each step starts from the file as
 * it is on disk. The constructor parses the header once, finds the first and last blocks of the
 * chain and the first Money field, and every step reuses those positions, so the table's layout
 * must stay fixed while this runs. A step either moves prices by one unit or takes a record out of
 * the last block or puts it back, then bumps the header counters and writes the file back in the
 * chosen way. m_other and m_removed record which version is on disk.
 */
#include "BusyWriter.h"

#include "Exception.h"
#include "ParadoxBlockChain.h"
#include "ParadoxBlockLinks.h"
#include "ParadoxFieldCodec.h"
#include "ParadoxHeaderLayout.h"
#include "ParadoxMemoryBlocks.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tfx::paradox {

namespace {

int blockRecords(const TableHeader& h, const QByteArray& block)
{
    return recordsInBlock(h, reinterpret_cast<const uchar*>(block.constData()));
}

[[noreturn]] void fail(const QString& what, const QString& path)
{
    throw Exception(QStringLiteral("%1: %2 (%3)")
                        .arg(what, path, QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

QStringList BusyWriter::wayNames()
{
    return {QStringLiteral("prices"),  QStringLiteral("shift"),   QStringLiteral("append"),
            QStringLiteral("rename"),  QStringLiteral("rewrite"), QStringLiteral("blocks"),
            QStringLiteral("truncate")};
}

BusyWriter::BusyWriter(const QString& path, Way way) : m_path(path), m_way(way)
{
    const QByteArray file = readWhole();
    const auto* data = reinterpret_cast<const uchar*>(file.constData());
    m_header = parseHeader(data, file.size(), file.size(), path, FileKind::Table);
    if (m_header.isEncrypted())
        throw Exception(QStringLiteral("Encrypted tables are not written: %1").arg(path));
    MemoryBlocks blocks(m_header, data);
    // Walks the blocks in chain order: the first visit sets m_firstBlock, and every visit
    // overwrites m_lastBlock.
    walkBlocks(
        m_header, blocks,
        [&](const BlockVisit& b) {
            if (!m_firstBlock)
                m_firstBlock = b.number;
            m_lastBlock = b.number;
        },
        nullptr);
    for (const FieldInfo& f : m_header.fields) {
        if (f.type == PxType::Money && m_priceOffset < 0)
            m_priceOffset = f.offset;
    }
    const QByteArray last = file.mid(m_header.blockOffset(m_lastBlock), m_header.blockSize);
    // Refuses a single-block table, a table without a Money field, or a last block of fewer than
    // two records, so the last block still holds a record after one is taken out.
    if (m_firstBlock == m_lastBlock || m_priceOffset < 0 || blockRecords(m_header, last) < 2)
        throw Exception(QStringLiteral("Too small a table to write: %1").arg(path));
}

QStringList BusyWriter::codesOfChangedBlocks() const
{
    const QByteArray file = readWhole();
    const int width = m_header.fields.value(0).length;
    QStringList codes;
    for (int number : {m_firstBlock, m_lastBlock}) {
        const QByteArray block = file.mid(m_header.blockOffset(number), m_header.blockSize);
        const int count = blockRecords(m_header, block);
        // The record taken out and put back is not among them.
        const int out = number != m_lastBlock || m_way == Way::PricesInPlace ||
                                m_way == Way::RewrittenWhole || m_way == Way::RewrittenByBlock ||
                                m_way == Way::TruncatedAndWritten
                            ? -1
                        : m_way == Way::RecordsShifted ? 0
                                                       : count - 1;
        // out is -1, meaning no record is skipped, for the first block and for the price-only
        // ways; RecordsShifted skips slot 0 of the last block, and the other row ways skip its
        // final slot.
        for (int r = 0; r < count; ++r) {
            // Records start 6 bytes into the block; the code ends at its first NUL, or is the
            // whole field if there is none.
            const QByteArray code = block.mid(6 + r * m_header.recordSize, width);
            if (r != out)
                codes << QString::fromLatin1(code.left(code.indexOf('\0')));
        }
    }
    return codes;
}

QByteArray BusyWriter::readWhole() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read"), m_path);
    return file.readAll();
}

void BusyWriter::writeAt(qint64 offset, const QByteArray& bytes) const
{
    // Without O_TRUNC or O_CREAT the file keeps its length and is only overwritten at offset; a
    // short pwrite counts as a failure.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::pwrite(fd, bytes.constData(), size_t(bytes.size()), offset) != bytes.size())
        fail(QStringLiteral("Cannot write"), m_path);
    ::close(fd);
}

// Every price of the first and last blocks (or the last only) one unit up, or back down.
void BusyWriter::changePrices(QByteArray& file, bool lastBlockOnly) const
{
    // Going to the other version adds one unit, and coming back subtracts it.
    const double delta = m_other ? -1.0 : 1.0;
    for (int number : {m_firstBlock, m_lastBlock}) {
        if (lastBlockOnly && number != m_lastBlock)
            continue;
        const qint64 start = m_header.blockOffset(number);
        const int count = blockRecords(m_header, file.mid(start, 6));
        for (int r = 0; r < count; ++r) {
            auto* price = reinterpret_cast<uchar*>(file.data()) + start + 6 +
                          r * m_header.recordSize + m_priceOffset;
            if (const auto value = decodeDouble(price))
                encodeDouble(price, *value + delta);
        }
    }
}

// The last block with its record taken out (records after it moved up) or put back.
void BusyWriter::changeLastBlock(QByteArray& block)
{
    const int rs = m_header.recordSize;
    const int count = blockRecords(m_header, block);
    // RecordsShifted uses slot 0 in both directions; the other row ways take out the final slot
    // and later put the record back after the remaining ones. With 10 records, slot 9 goes out and
    // leaves 9, then returns at slot 9 to make 10 again.
    const int slot = m_way == Way::RecordsShifted ? 0 : (m_other ? count : count - 1);
    char* at = block.data() + 6 + slot * rs;
    if (!m_other) {
        m_removed = QByteArray(at, rs); // as it is now, with whatever others wrote into it
        std::memmove(at, at + rs, size_t((count - 1 - slot) * rs));
        std::memset(block.data() + 6 + (count - 1) * rs, 0, size_t(rs));
        setRecordsInBlock(reinterpret_cast<uchar*>(block.data()), count - 1, rs);
    } else {
        // Moves slots slot..count-1 one place down to open a gap; when slot equals count, nothing
        // moves.
        std::memmove(at + rs, at, size_t((count - slot) * rs));
        std::memcpy(at, m_removed.constData(), size_t(rs));
        setRecordsInBlock(reinterpret_cast<uchar*>(block.data()), count + 1, rs);
    }
}

// The header's record count and change counter, as the file has them now.
void BusyWriter::bumpCounters(QByteArray& file, int recordDelta) const
{
    auto* h = reinterpret_cast<uchar*>(file.data());
    uchar* records = h + headerOffset::numRecords;
    // The addition goes through qint64 so that a delta of -1 works on the unsigned count; the
    // change-counter byte wraps at 256.
    putHeaderU32(records, quint32(qint64(headerU32(records)) + recordDelta));
    h[headerOffset::changeCount1] = uchar(h[headerOffset::changeCount1] + 1);
}

void BusyWriter::step()
{
    // The file is read again on every step, so bytes that others wrote since the last step are
    // kept.
    QByteArray file = readWhole();
    const qint64 lastStart = m_header.blockOffset(m_lastBlock);
    const bool rowsChange =
        m_way == Way::RecordsShifted || m_way == Way::RecordsAppended || m_way == Way::RenamedOver;
    if (rowsChange) {
        QByteArray block = file.mid(lastStart, m_header.blockSize);
        changeLastBlock(block);
        file.replace(lastStart, block.size(), block);
    } else {
        // RewrittenByBlock changes only the last block's prices; the other price ways change the
        // first and last blocks.
        changePrices(file, m_way == Way::RewrittenByBlock);
    }
    bumpCounters(file, !rowsChange ? 0 : (m_other ? 1 : -1));
    // The header is taken after the counters change, and each in-place way writes it last, after
    // the blocks.
    const QByteArray head = file.left(m_header.headerSize);

    switch (m_way) {
    case Way::PricesInPlace: {
        // From the first price changed to the last, in one write.
        const qint64 from = m_header.blockOffset(m_firstBlock);
        writeAt(from, file.mid(from, lastStart + m_header.blockSize - from));
        writeAt(0, head);
        break;
    }
    case Way::RecordsShifted:
    case Way::RecordsAppended:
        writeAt(lastStart, file.mid(lastStart, m_header.blockSize));
        writeAt(0, head);
        break;
    case Way::RenamedOver: {
        const QString beside = m_path + QStringLiteral(".new");
        QFile copy(beside);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            copy.write(file) != file.size() || !copy.flush())
            fail(QStringLiteral("Cannot write"), beside);
        copy.close();
        // rename replaces the table in one step, so readers see either the old file or the new
        // copy.
        if (::rename(QFile::encodeName(beside).constData(), QFile::encodeName(m_path).constData()))
            fail(QStringLiteral("Cannot rename over"), m_path);
        break;
    }
    case Way::RewrittenWhole:
        writeAt(0, file);
        break;
    case Way::RewrittenByBlock:
        // Blocks are numbered from 1, and the loop stops at the smaller of the header's two block
        // counts.
        for (int b = 1; b <= qMin(m_header.fileBlocks, m_header.physicalBlocks); ++b)
            writeAt(m_header.blockOffset(b), file.mid(m_header.blockOffset(b), m_header.blockSize));
        writeAt(0, head);
        break;
    case Way::TruncatedAndWritten:
        if (::truncate(QFile::encodeName(m_path).constData(), 0) != 0)
            fail(QStringLiteral("Cannot truncate"), m_path);
        writeAt(0, file);
        break;
    }
    m_other = !m_other;
}

} // namespace tfx::paradox
