/*
 * Supplies a table's blocks for a walk over them, through one buffer window. readBlocks reads a
 * run of blocks at the header's block offset and zero-fills whatever lies past the end of the
 * file. FileBlocks::block answers from the window when it can. Otherwise it refills the window
 * starting at the requested block, reading more blocks each time the walk continues straight on,
 * and decrypts encrypted tables block by block.
 */
#include "ParadoxFileBlocks.h"

#include "EDBEngineError.h"
#include "ParadoxCipher.h"
#include "ParadoxErrors.h"
#include "ParadoxFile.h"

#include <cstring>

namespace tfx::paradox {

namespace {

constexpr int windowBytes = 1 << 17;

} // namespace

void readBlocks(const TableHeader& header, const TableFile& file, int first, int count, uchar* into)
{
    const qint64 wanted = qint64(count) * header.blockSize;
    const qint64 start = header.blockOffset(first);
    // For example, with 2048-byte blocks, a start of 10240 and a file size of 11264, 1024 bytes
    // are read and 1024 zeroed. A start past the end reads nothing and zeroes everything.
    const qint64 stored = qBound(qint64(0), header.fileSize - start, wanted);
    if (!file.readAt(start, into, stored))
        throwFileError(dbierr::ReadError, QStringLiteral("Cannot read file."), header.path);
    std::memset(into + stored, 0, size_t(wanted - stored));
}

FileBlocks::FileBlocks(const TableHeader& header, const TableFile& file)
    : m_header(header), m_file(file)
{}

const uchar* FileBlocks::block(int number)
{
    const int size = m_header.blockSize;
    // A pointer returned earlier stays valid only until a later call misses the window, which
    // resizes and overwrites the buffer.
    if (number >= m_first && number < m_first + m_count)
        return m_window.data() + size_t(number - m_first) * size_t(size);

    const bool continues = m_count > 0 && number == m_first + m_count;
    const int limit = qMax(1, windowBytes / size);
    const int available = qMin(m_header.fileBlocks, m_header.physicalBlocks) - number + 1;
    // For example, a window over blocks 10 to 13 followed by a request for 14 reads 8 blocks. This
    // is capped by 131072 divided by the block size and by the blocks left, but is never fewer
    // than 1.
    const int count = qBound(1, continues ? m_count * 2 : 1, qMin(limit, available));
    m_window.resize(size_t(count) * size_t(size));
    readBlocks(m_header, m_file, number, count, m_window.data());
    // Each block is decrypted with its own block number.
    if (m_header.isEncrypted()) {
        for (int i = 0; i < count; ++i)
            decryptBlock(m_window.data() + size_t(i) * size_t(size), size, m_header.key,
                         quint32(number + i));
    }
    m_first = number;
    m_count = count;
    return m_window.data();
}

} // namespace tfx::paradox
