#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tfx::paradox {

// The file version byte written at 0x39.
enum class ParadoxFileVersion : quint8
{
    Paradox3 = 0x03,
    Paradox3_5 = 0x04,
    Paradox4 = 0x09,
    Paradox5Early = 0x0A, // the first 5.x releases
    Paradox5 = 0x0B,
    Paradox7 = 0x0C,
};

// Language drivers (sort-order byte and name, from version 4 on). The text itself is stored in
// ParadoxWriterOptions::codePage.
enum class ParadoxSortOrder
{
    DbWinUs0, // Windows
    Ansii850, // Windows
    Ascii,    // DOS
    Intl,     // DOS
};

struct ParadoxWriterOptions
{
    ParadoxFileVersion version = ParadoxFileVersion::Paradox7;
    // Data blocks of the .DB and of secondary index data (.XGn): 1, 2, 4, 8, 16 or 32 KiB.
    int blockSizeKiB = 4;
    // Blocks of the B-tree files (.PX, .YGn); 0 takes blockSizeKiB.
    int indexBlockSizeKiB = 0;
    ParadoxSortOrder sortOrder = ParadoxSortOrder::DbWinUs0;
    // The code page of text and field names, stored in the header from version 4 on (3.x
    // tables are read as DOS 850, which they do not record).
    int codePage = 1252;
    // Windows-1252 bytes of the table password; empty writes a plain table.
    QByteArray password;
    // Paradox installations differ on whether index files of a protected table are encrypted;
    // plain index files are what most engines write.
    bool encryptIndexFiles = false;
    // Stored at 0x60 as Unix seconds; invalid takes the current time.
    QDateTime updateTime;
    // Name stored inside the headers; empty takes the file name ("Cad_Produtos.DB").
    QString headerTableName;
    // Headers end where their content does, as Paradox 3.0 wrote them, rather than at the next
    // 2 KiB: the blocks then start at no multiple of the block size.
    bool compactHeaders = false;
    // The .DB file ends right after the last record of its last block (for an encrypted
    // table, after the 256-byte chunk that holds it), as tables copied or cut short by
    // other programs do, rather than with the whole block.
    bool cutLastBlock = false;
};

} // namespace tfx::paradox
