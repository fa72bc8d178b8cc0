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
    if (!m_header.isEncrypted())
        return stored;
    if (number != m_decrypted) {
        m_scratch.resize(size_t(m_header.blockSize));
        std::memcpy(m_scratch.data(), stored, m_scratch.size());
        decryptBlock(m_scratch.data(), m_header.blockSize, m_header.key, quint32(number));
        m_decrypted = number;
    }
    return m_scratch.data();
}

} // namespace tfx::paradox
