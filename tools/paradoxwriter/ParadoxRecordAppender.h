#pragma once

#include "ParadoxHeader.h"

#include <QString>
#include <QVariant>

namespace tfx::paradox {

// Adds a record at the end of a Paradox table the way a shop's management system does when it
// records a sale: into the last block of the chain while it has room, else into a new block
// written after the last one in the file and linked at the end of the chain. The data block is
// written first, then the header with the record count, the last block, the blocks in use, the
// AutoInc high-water mark, the update time and the change counter. Every step reads the file as
// it is then, so that what other programs wrote meanwhile stays.
//
// In a keyed table the record's key must come after the last record's, and the primary index
// (.PX), when there is one, follows: see ParadoxPrimaryIndexAppend. Encrypted tables are
// refused.
class ParadoxRecordAppender
{
public:
    struct Appended
    {
        int block = 0;         // the data block that holds the new record
        bool newBlock = false; // that block was added to the chain for it
        quint32 autoInc = 0;   // the AutoInc number it took (0 when the table has none)
    };

    // Raises tfx::Exception when the table cannot be read, is encrypted or wants a rebuild.
    explicit ParadoxRecordAppender(QString path);

    // `values` in the table's field order, converted as typed values are; a null AutoInc takes
    // the next number.
    Appended append(const QVariantList& values);

private:
    QByteArray encode(const TableHeader& header, const QVariantList& values,
                      quint32& autoInc) const;

    QString m_path;
};

} // namespace tfx::paradox
