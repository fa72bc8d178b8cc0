#pragma once

#include "ParadoxFieldCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace tfx::paradox::test {

// A minimal writer of Paradox tables for tests: whole files from a field list and rows, laid
// out as the fixtures written by Paradox are (long header from version 4 on, 3.x short header).

struct TestField
{
    QString name;
    PxType type = PxType::Alpha;
    int size = 0; // descriptor size byte; 0 = the type's fixed size
};

struct TestTable
{
    QList<TestField> fields;
    QList<QVariantList> rows; // QString/qint64/double/bool/QDate/QTime/QDateTime/QByteArray
    int version = 0x0C;
    int codePage = 1252;
    QByteArray sortOrderName = "ANSII850";
    int sortOrderCode = 0x11;
    int blockSizeCode = 2;
    int keyFields = 0;
    QByteArray password;     // non-empty: the table is encrypted with its checksum
    int recordsPerBlock = 0; // 0: as many as fit
    QList<int> blockRecords; // the records of each block in chain order, when not empty
    int changeCount1 = 7;
    int changeCount2 = 140;
};

struct BuiltTable
{
    QByteArray db;
    QByteArray mb; // empty when no value needed the .MB file
};

BuiltTable buildTable(const TestTable& table);

// The header of a secondary index (.Xnn when `indexName` is empty, else .XGn) over the 1-based
// `fieldNumbers` of `table`, with no entries.
QByteArray buildSecondaryIndex(const TestTable& table, const QList<int>& fieldNumbers,
                               const QByteArray& indexName, int flags, bool maintained = true);

// Writes the table (and its .MB file when needed) as `dir/name.DB`.
void writeTable(const QString& dir, const QString& name, const TestTable& table);
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// The fixture folder (TARIFEX_FIXTURES).
QString fixturePath(const QString& relative);

} // namespace tfx::paradox::test
