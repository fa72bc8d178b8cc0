/*
 * Encrypts and decrypts table data in 256-byte chunks. Each chunk is reordered through tableC and
 * XORed with masks taken from the three tables, under four parameters. Data blocks draw two
 * parameters from the key and two from the chunk index and block number; memo units use one set
 * derived from the key alone. passwordChecksum builds the stored key by encrypting two 256-byte
 * expansions of the password.
 */
#include "ParadoxCipher.h"

#include "ParadoxCipherTables.h"

#include <array>
#include <cstring>

namespace tfx::paradox {

namespace {

using cipher::tableA;
using cipher::tableB;
using cipher::tableC;

struct ChunkParams
{
    quint8 a, b, c, d;
};

// Every position x pairs with y = C[x] - d and a mask; decrypting reads y and writes x,
// encrypting reads x and writes y. The source is copied first so the transform works in place.
void decryptChunk(uchar* chunk, ChunkParams p)
{
    std::array<uchar, 256> in;
    std::memcpy(in.data(), chunk, 256);
    for (int x = 0; x < 256; ++x) {
        // Because tableC is a permutation, each x gets its own y, so the chunk is fully reordered.
        // Encrypt and decrypt share the mask, so each undoes the other.
        const quint8 y = quint8(tableC[x] - p.d);
        const quint8 mask =
            tableA[quint8(x + p.a)] ^ tableB[quint8(y + p.b)] ^ tableC[quint8(y + p.c)];
        // The copy in `in` keeps reads from seeing bytes already written in place.
        chunk[x] = in[y] ^ mask;
    }
}

void encryptChunk(uchar* chunk, ChunkParams p)
{
    std::array<uchar, 256> in;
    std::memcpy(in.data(), chunk, 256);
    for (int x = 0; x < 256; ++x) {
        const quint8 y = quint8(tableC[x] - p.d);
        const quint8 mask =
            tableA[quint8(x + p.a)] ^ tableB[quint8(y + p.b)] ^ tableC[quint8(y + p.c)];
        chunk[y] = in[x] ^ mask;
    }
}

template <typename Transform>
void blockTransform(uchar* data, qsizetype size, quint32 key, quint32 blockNumber, Transform t)
{
    const quint8 k0 = quint8(key), k1 = quint8(key >> 8);
    // Only whole chunks are transformed. A size of 2100 covers 8 chunks and leaves the last 52
    // bytes as they are.
    for (qsizetype j = 0; (j + 1) * 256 <= size; ++j)
        t(data + j * 256, ChunkParams{k0, k1, quint8(j), quint8(blockNumber)});
}

template <typename Transform>
void memoTransform(uchar* data, qsizetype size, quint32 key, Transform t)
{
    const quint8 k0 = quint8(key), k1 = quint8(key >> 8);
    // Every memo unit uses the same parameters, so units can be transformed in any order.
    const ChunkParams p{k0, k1, quint8(k0 + 1), quint8(k1 + 1)};
    for (qsizetype off = 0; off + 256 <= size; off += 256)
        t(data + off, p);
}

} // namespace

quint32 passwordChecksum(const QByteArray& password)
{
    // At most 255 bytes of the password count.
    const qsizetype len = qMin<qsizetype>(password.size(), 255);
    if (len == 0)
        return 0;
    const auto* pw = reinterpret_cast<const uchar*>(password.constData());

    std::array<uchar, 256> u;
    for (int i = 0; i < 256; ++i)
        u[i] = pw[i % len];
    encryptChunk(u.data(), ChunkParams{u[0], u[1], u[2], u[3]});
    // The low half of the key comes from the first two encrypted bytes.
    const quint32 low16 = u[0] + 256u * u[1];

    std::array<uchar, 256> v;
    for (int i = 0; i < len; ++i)
        v[i] = pw[i];
    for (int i = int(len); i < 256; ++i)
        v[i] = tableA[v[i - len]] ^ quint8(i);
    encryptChunk(v.data(), ChunkParams{v[0], v[20], v[40], v[255]});
    quint8 even = 0, odd = 0;
    for (int i = 0; i < 256; i += 2) {
        even ^= v[i];
        odd ^= v[i + 1];
    }
    quint32 high16 = even + 256u * odd;
    // The high half is never 0, so a non-empty password never gives key 0, which means no
    // protection.
    if (high16 == 0)
        high16 = 1;
    return (high16 << 16) | low16;
}

void decryptBlock(uchar* data, qsizetype size, quint32 key, quint32 blockNumber)
{
    blockTransform(data, size, key, blockNumber, decryptChunk);
}

void encryptBlock(uchar* data, qsizetype size, quint32 key, quint32 blockNumber)
{
    blockTransform(data, size, key, blockNumber, encryptChunk);
}

void decryptMemo(uchar* data, qsizetype size, quint32 key)
{
    memoTransform(data, size, key, decryptChunk);
}

void encryptMemo(uchar* data, qsizetype size, quint32 key)
{
    memoTransform(data, size, key, encryptChunk);
}

} // namespace tfx::paradox
