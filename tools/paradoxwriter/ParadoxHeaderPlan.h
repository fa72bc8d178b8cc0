#pragma once

#include "ParadoxFieldDef.h"
#include "ParadoxHeaderLayout.h"
#include "ParadoxWriterOptions.h"

#include <QByteArray>
#include <QList>

namespace tfx::paradox {

// File types at 0x04 of the files we write.
enum class ParadoxFileType : quint8
{
    KeyedTable = fileTypeCode::keyedTable,
    PrimaryIndex = fileTypeCode::primaryIndex,
    UnkeyedTable = fileTypeCode::unkeyedTable,
    SecondaryTree = fileTypeCode::namedTree,       // .YGn
    SecondaryData = fileTypeCode::maintainedNamed, // .XGn, maintained
};

// Everything that goes into the header of one file of a table family.
struct ParadoxHeaderPlan
{
    ParadoxFileType fileType = ParadoxFileType::UnkeyedTable;
    ParadoxFileVersion version = ParadoxFileVersion::Paradox7;
    ParadoxSortOrder sortOrder = ParadoxSortOrder::DbWinUs0;
    int codePage = 1252;
    bool compact = false; // the header ends with its content, not at the next 2 KiB
    int recordSize = 0;
    int blockSizeKiB = 4;
    quint32 numRecords = 0;
    quint16 fileBlocks = 0;
    quint16 firstBlock = 0;
    quint16 lastBlock = 0;
    quint8 indexFieldNumber = 0; // .XGn: .DB number of the first indexed field
    quint16 indexRoot = 0;       // .PX/.YGn
    quint8 indexLevels = 0;      // .PX/.YGn
    int keyFields = 0;
    QList<ParadoxFieldDef> fields; // descriptors, in record order
    QList<QByteArray> fieldNames;  // .DB/.XGn only, Windows-1252
    QList<quint16> fieldNumbers;   // .DB/.XGn from version 4 on
    QByteArray tableName;          // Windows-1252, stored NUL-padded
    QByteArray indexName;          // .XGn only
    quint32 passwordChecksum = 0;  // 0 = plain
    quint32 autoInc = 0;
    quint32 updateTime = 0; // Unix seconds
    quint8 changeCount = 0; // 0x2D
    quint8 familyStamp = 0; // 0x2E, the same in a .DB and its .XGn
    quint8 indexFlags = 0;  // 0x55 of an .XGn
};

} // namespace tfx::paradox
