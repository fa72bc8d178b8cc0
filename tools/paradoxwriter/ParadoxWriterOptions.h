#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tfx::paradox {

// The file version byte written at 0x39.
enum class ParadoxFileVersion : quint8
{
    Paradox3_5 = 0x04,
    Paradox4 = 0x09,
    Paradox5 = 0x0B,
    Paradox7 = 0x0C,
};

// Language drivers that store text as Windows-1252 (sort-order byte, name, code page 1252).
enum class ParadoxSortOrder
{
    DbWinUs0,
    Ansii850,
};

struct ParadoxWriterOptions
{
    ParadoxFileVersion version = ParadoxFileVersion::Paradox7;
    // Data blocks of the .DB and of secondary index data (.XGn): 1, 2, 4, 8, 16 or 32 KiB.
    int blockSizeKiB = 4;
    // Blocks of the B-tree files (.PX, .YGn); 0 takes blockSizeKiB.
    int indexBlockSizeKiB = 0;
    ParadoxSortOrder sortOrder = ParadoxSortOrder::DbWinUs0;
    // Windows-1252 bytes of the table password; empty writes a plain table.
    QByteArray password;
    // Paradox installations differ on whether index files of a protected table are encrypted;
    // plain index files are what most engines write.
    bool encryptIndexFiles = false;
    // Stored at 0x60 as Unix seconds; invalid takes the current time.
    QDateTime updateTime;
    // Name stored inside the headers; empty takes the file name ("Cad_Produtos.DB").
    QString headerTableName;
};

} // namespace tfx::paradox
