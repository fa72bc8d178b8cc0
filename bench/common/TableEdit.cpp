/*
 * Imitates another program's writes: editOneRecord rewrites one 8-byte number in place in a
 * Paradox table and bumps its change counter and modification time, while the two sale functions
 * add one stock movement, to Paradox or to native SQLite; every failure throws an Exception naming
 * the file.
 */
#include "TableEdit.h"

#include "Exception.h"
#include "ParadoxFieldCodec.h"
#include "ParadoxRecordAppender.h"
#include "ParadoxTableReader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <sqlite3.h>

namespace tfx::bench {

using namespace tfx::paradox;

void editOneRecord(const QString& tablePath, const QString& field, int round)
{
    const TableHeader header = TableReader::readHeader(tablePath, FileKind::Table);
    const int f = header.fieldIndex(field);
    if (f < 0 || header.isEncrypted() ||
        (header.fields[f].type != PxType::Number && header.fields[f].type != PxType::Money))
        throw Exception(QStringLiteral("Cannot edit %1 of %2").arg(field, tablePath));
    // Starts in the middle of the file and moves one block per round, staying within
    // 1..fileBlocks: with 10 blocks, round 0 gives block 6, round 4 block 10, and round 5 wraps to
    // block 1.
    const int block = 1 + (header.fileBlocks / 2 + round) % header.fileBlocks;
    // Targets the field in the block's first record, which starts 6 bytes past the block's offset.
    const qint64 at = header.blockOffset(block) + 6 + header.fields[f].offset;

    QFile file(tablePath);
    uchar bytes[8];
    if (!file.open(QIODevice::ReadWrite) || !file.seek(at) ||
        file.read(reinterpret_cast<char*>(bytes), 8) != 8)
        throw Exception(QStringLiteral("Cannot read %1").arg(tablePath));
    // A value that does not decode counts as 0, so it becomes 1.
    encodeDouble(bytes, decodeDouble(bytes).value_or(0) + 1);
    // Wraps through uchar: a count of 255 is written as 0.
    const char counter = char(uchar(header.changeCount1 + 1));
    // Flushed before the time is set, so no buffered write lands after it.
    if (!file.seek(at) || file.write(reinterpret_cast<const char*>(bytes), 8) != 8 ||
        !file.seek(0x2D) || !file.putChar(counter) || !file.flush() ||
        !file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime))
        throw Exception(QStringLiteral("Cannot write %1").arg(tablePath));
}

void appendParadoxSale(const QString& folder, const QString& code, double quantity)
{
    ParadoxRecordAppender(QDir(folder).filePath(QStringLiteral("Estoque.DB")))
        .append({QVariant(), code, QDate::currentDate(), quantity, QStringLiteral("F")});
}

void appendNativeSale(const QString& databasePath, const QString& code, double quantity)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    const QByteArray utf8 = code.toUtf8();
    // Short-circuits at the first failing step; the statement computes the next Lancamento itself,
    // and SQLITE_TRANSIENT has SQLite copy the text.
    const bool done =
        sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "INSERT INTO Estoque VALUES ((SELECT MAX(Lancamento) + 1 FROM Estoque), "
                           "?, date('now'), ?, 'F')",
                           -1, &insert, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) ==
            SQLITE_OK &&
        sqlite3_bind_double(insert, 2, quantity) == SQLITE_OK &&
        sqlite3_step(insert) == SQLITE_DONE;
    // Read before finalize and close, so the message is the one left by the failing step.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (!done)
        throw Exception(QStringLiteral("Cannot record a sale in %1: %2").arg(databasePath, error));
}

} // namespace tfx::bench
