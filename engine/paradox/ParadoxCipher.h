#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tfx::paradox {

// The cipher of protected Paradox tables. It works on 256-byte chunks; `size` must be a multiple
// of 256 (a trailing partial chunk is left as it is). Only bits 0-15 of the key take part in the
// transform; bits 16-31 verify the password.

constexpr int cipherChunkSize = 256;

// The key stored in the header for `password`; 0 (no protection) for an empty password.
quint32 passwordChecksum(const QByteArray& password);

// Data blocks of .DB/.X files: `blockNumber` is the 1-based number used by the block links.
void decryptBlock(uchar* data, qsizetype size, quint32 key, quint32 blockNumber);
void encryptBlock(uchar* data, qsizetype size, quint32 key, quint32 blockNumber);

// .MB files: every 256-byte unit uses the same transform, whatever its position.
void decryptMemo(uchar* data, qsizetype size, quint32 key);
void encryptMemo(uchar* data, qsizetype size, quint32 key);

} // namespace tfx::paradox
