#pragma once

#include "ParadoxFieldDef.h"
#include "ParadoxRecordEncoder.h"
#include "ParadoxSecondaryIndexDef.h"
#include "ParadoxWriterOptions.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace tfx::paradox {

// Creates a Paradox table from a field list and rows: the .DB, for a keyed table its primary
// index .PX, and a .XGn/.YGn pair per named secondary index. Rows are encoded as they are
// appended (a row with a bad value is refused then); keyed tables are written sorted by key,
// with every block filled. Keys are ordered by their encoded bytes: numeric order for numbers
// and dates, byte order for Alpha, which is Paradox's order for digits and capitals but may
// differ from a language driver's for lower-case or accented keys. Errors are tfx::Exception.
//
//     ParadoxTableWriter w({{"Produto", PxType::Alpha, 15}, {"Preco", PxType::Money}}, 1);
//     w.appendRow({QStringLiteral("100001"), 89.9});
//     w.write(dir, QStringLiteral("Cad_Produtos"));
//
// Values: Alpha and Memo QString (Windows-1252, at most the field's width in bytes), Short,
// Long and AutoInc integers, Number, Money and BCD double or integer, Date QDate, Time QTime,
// Timestamp QDateTime or QDate, Logical bool, Bytes and BLOB kinds QByteArray. A null QVariant
// is NULL; a null AutoInc takes the next number. Memo and BLOB values must fit in the leader:
// no .MB file is written.
class ParadoxTableWriter
{
public:
    // The first `keyFieldCount` fields form the primary key (0 = unkeyed).
    ParadoxTableWriter(QList<ParadoxFieldDef> fields, int keyFieldCount,
                       ParadoxWriterOptions options = {});

    void addSecondaryIndex(const ParadoxSecondaryIndexDef& index);
    void appendRow(const QVariantList& values);
    qint64 rowCount() const { return m_rows; }

    // Writes the files into `directory` as <tableName>.DB, .PX, .XG0/.YG0, ... and returns
    // their paths. Each file is replaced whole or not at all.
    QStringList write(const QString& directory, const QString& tableName) const;

private:
    struct SortedRecords;
    SortedRecords sortedRecords() const;
    QString writeData(const QString& path, const QString& headerName,
                      const SortedRecords& records) const;
    QString writePrimaryIndex(const QString& path, const QString& headerName,
                              const SortedRecords& records) const;
    QStringList writeSecondaryIndex(const QString& basePath, const QString& headerBase, int number,
                                    const SortedRecords& records) const;
    quint32 indexKey() const;

    ParadoxRecordEncoder m_encoder;
    int m_keyFields;
    ParadoxWriterOptions m_options;
    QList<ParadoxSecondaryIndexDef> m_indexes;
    QByteArray m_records;
    qint64 m_rows = 0;
    quint32 m_autoInc = 0;
};

} // namespace tfx::paradox
