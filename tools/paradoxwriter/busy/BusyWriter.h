#pragma once

#include "ParadoxHeader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tfx::paradox {

// Another program writing a Paradox table the way shop systems do, without taking any lock: it
// turns the table from one version to another and back, again and again, in one of several
// ways. Each change is made to the file as it is at that moment (read, changed, written back),
// so that what other programs wrote meanwhile, such as a product's photo path, stays.
//
// The two versions differ in rows only where the way of writing needs it: the price of the
// records of the first and last blocks one unit up, or one record of the last block taken out.
class BusyWriter
{
public:
    enum class Way
    {
        PricesInPlace,      // the changed prices, written over the file in one write
        RecordsShifted,     // the first record of the last block deleted and inserted again
        RecordsAppended,    // the last record of the last block taken out and appended again
        RenamedOver,        // a new copy beside the table, renamed over it
        RewrittenWhole,     // the whole file written again in place, in one write
        RewrittenByBlock,   // every block written again, one write each
        TruncatedAndWritten // the file cut to nothing, then written whole
    };

    static QStringList wayNames();
    // Raises tfx::Exception when the table cannot be read or has too few blocks.
    BusyWriter(const QString& path, Way way);

    // Turns the table into the other version.
    void step();
    // The product codes (the first field) of the records of the first and of the last block,
    // but the one taken out now and then.
    QStringList codesOfChangedBlocks() const;

private:
    QByteArray readWhole() const;
    void writeAt(qint64 offset, const QByteArray& bytes) const;
    void changePrices(QByteArray& file, bool lastBlockOnly) const;
    void changeLastBlock(QByteArray& block);
    void bumpCounters(QByteArray& file, int recordDelta) const;

    QString m_path;
    Way m_way;
    TableHeader m_header;
    int m_firstBlock = 0;
    int m_lastBlock = 0;
    int m_priceOffset = -1;
    QByteArray m_removed; // the record the other version lacks, while it is out
    bool m_other = false; // the table is in the other version
};

} // namespace tfx::paradox
