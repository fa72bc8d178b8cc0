#include "TableEdit.h"

#include "Exception.h"
#include "ParadoxFieldCodec.h"
#include "ParadoxTableReader.h"

#include <QDateTime>
#include <QFile>

namespace tfx::bench {

using namespace tfx::paradox;

void editOneRecord(const QString& tablePath, const QString& field, int round)
{
    const TableHeader header = TableReader::readHeader(tablePath, FileKind::Table);
    const int f = header.fieldIndex(field);
    if (f < 0 || header.isEncrypted() ||
        (header.fields[f].type != PxType::Number && header.fields[f].type != PxType::Money))
        throw Exception(QStringLiteral("Cannot edit %1 of %2").arg(field, tablePath));
    const int block = 1 + (header.fileBlocks / 2 + round) % header.fileBlocks;
    const qint64 at = header.blockOffset(block) + 6 + header.fields[f].offset;

    QFile file(tablePath);
    uchar bytes[8];
    if (!file.open(QIODevice::ReadWrite) || !file.seek(at) ||
        file.read(reinterpret_cast<char*>(bytes), 8) != 8)
        throw Exception(QStringLiteral("Cannot read %1").arg(tablePath));
    encodeDouble(bytes, decodeDouble(bytes).value_or(0) + 1);
    const char counter = char(uchar(header.changeCount1 + 1));
    if (!file.seek(at) || file.write(reinterpret_cast<const char*>(bytes), 8) != 8 ||
        !file.seek(0x2D) || !file.putChar(counter) || !file.flush() ||
        !file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime))
        throw Exception(QStringLiteral("Cannot write %1").arg(tablePath));
}

} // namespace tfx::bench
