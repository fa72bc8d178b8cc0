#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tfx::paradox {

// What a record appended at the end of a keyed table changes in its primary index (.PX): one
// more record under every entry of the rightmost path from the root, and, when the record
// opened a new data block, a new entry for that block at the end of the last leaf block. The
// changes are worked out first, so that an index that cannot take them (the last leaf block
// full, a tree that does not end at the table's last block) is refused before anything is
// written.
class ParadoxPrimaryIndexAppend
{
public:
    // `key` is the appended record's key bytes, `dataBlock` the block that now holds it.
    // Raises tfx::Exception when the index cannot take the record as described.
    ParadoxPrimaryIndexAppend(const QString& indexPath, const QByteArray& key, int dataBlock,
                              bool newDataBlock, int previousLastBlock);

    // Writes the changed entries and blocks, then the header.
    void write() const;

private:
    struct Change
    {
        qint64 offset;
        QByteArray bytes;
    };

    QString m_path;
    QList<Change> m_changes;
};

} // namespace tfx::paradox
