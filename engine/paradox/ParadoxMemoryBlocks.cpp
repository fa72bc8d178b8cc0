#include "ParadoxMemoryBlocks.h"

#include "ParadoxCipher.h"

#include <cstring>

namespace tfx::paradox {

MemoryBlocks::MemoryBlocks(const TableHeader& header, const uchar* file)
    : m_header(header), m_file(file)
{}

const uchar* MemoryBlocks::block(int number)
{
    const uchar* stored = m_file + m_header.blockOffset(number);
    const int present = m_header.storedBytes(number);
    if (!m_header.isEncrypted() && present == m_header.blockSize)
        return stored;
    if (number != m_copied) {
        // The bytes past the end of the file read as zeros, as they do from the file itself.
        m_scratch.assign(size_t(m_header.blockSize), 0);
        std::memcpy(m_scratch.data(), stored, size_t(present));
        if (m_header.isEncrypted())
            decryptBlock(m_scratch.data(), m_header.blockSize, m_header.key, quint32(number));
        m_copied = number;
    }
    return m_scratch.data();
}

} // namespace tfx::paradox
