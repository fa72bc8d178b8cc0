// libFuzzer target of the Paradox reader. The input is one file, read as the kind its header's
// file type names: a table is decoded whole and every value read, sorted and folded as queries
// use them, then the file is changed in one byte and read again from that version, which must
// give what a first read of the changed file gives; an index header is parsed and a secondary
// index matched against tables it could belong to. Engine errors are what damage must give;
// anything else is a finding.
#include "EDBEngineError.h"
#include "ParadoxIndexCatalog.h"
#include "ParadoxTableCursor.h"
#include "ParadoxTableReader.h"
#include "ParadoxTestWriter.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

using namespace tfx::paradox;
using namespace tfx::paradox::test;

namespace {

constexpr int fileTypeOffset = 0x04;

FileKind kindOf(const QByteArray& bytes)
{
    switch (bytes.size() > fileTypeOffset ? bytes[fileTypeOffset] : 0) {
    case 1:
        return FileKind::PrimaryIndex;
    case 3:
    case 5:
    case 6:
    case 8:
        return FileKind::SecondaryData;
    case 4:
    case 7:
        return FileKind::SecondaryTree;
    default:
        return FileKind::Table;
    }
}

// Tables whose secondary indexes are in the seed corpus: the fixtures' CUSTOMER and AREACODES,
// and the price table the sample catalogue writes.
QList<TableHeader> referenceTables()
{
    const QList<QList<TestField>> shapes = {
        {{"CustNo", PxType::AutoInc, 0},
         {"FirstName", PxType::Alpha, 51},
         {"LastName", PxType::Alpha, 50},
         {"EMail", PxType::Alpha, 100},
         {"Street", PxType::Alpha, 30},
         {"City", PxType::Alpha, 15}},
        {{"AC", PxType::Alpha, 5}, {"State", PxType::Alpha, 3}, {"Cities", PxType::Alpha, 157}},
        {{"Codigo", PxType::AutoInc, 0},
         {"Inicio", PxType::Timestamp, 0},
         {"Final", PxType::Timestamp, 0}},
    };
    QList<TableHeader> tables;
    for (const QList<TestField>& fields : shapes) {
        TestTable t;
        t.fields = fields;
        t.keyFields = 1;
        const QByteArray db = buildTable(t).db;
        tables << parseHeader(reinterpret_cast<const uchar*>(db.constData()), db.size(), db.size(),
                              QStringLiteral("reference.DB"), FileKind::Table);
    }
    return tables;
}

void exerciseTable(const QByteArray& bytes, const QString& path)
{
    const auto table = TableReader::decode(bytes, path);
    QList<int> all;
    for (int c = 0; c < table->header.fields.size(); ++c) {
        for (qsizetype r = 0; r < table->rowCount; ++r)
            table->value(c, r);
        table->ascendingOrder(c);
        for (int other = 0; other < table->header.fields.size(); ++other)
            table->columnInOrder(c, other);
        all << c;
    }
    orderedRows(*table, all);
}

void check(bool same)
{
    if (!same)
        __builtin_trap();
}

// A table read from its previous version must hold what a first read gives: every value, and
// every order and arranged column, whether worked out again or taken over.
void compareTables(const TableData& fresh, const TableData& followed)
{
    check(fresh.rowCount == followed.rowCount);
    const int fields = int(fresh.header.fields.size());
    for (int c = 0; c < fields; ++c) {
        for (qsizetype r = 0; r < fresh.rowCount; ++r)
            check(fresh.value(c, r) == followed.value(c, r));
        check(fresh.columns[size_t(c)].blobSlots == followed.columns[size_t(c)].blobSlots);
        if (storageOf(fresh.header.fields[c].type) == Storage::Blob)
            continue;
        check(fresh.ascendingOrder(c) == followed.ascendingOrder(c));
        for (int other = 0; other < fields; ++other) {
            const ColumnData& a = fresh.columnInOrder(c, other);
            const ColumnData& b = followed.columnInOrder(c, other);
            check(a.nulls == b.nulls && a.ints == b.ints && a.reals == b.reals &&
                  a.blobSlots == b.blobSlots && a.ids.size() == b.ids.size());
            for (size_t i = 0; i < a.ids.size(); ++i)
                check(a.isNull(i) || a.text(i) == b.text(i));
        }
    }
}

// Another program's write: one byte of the records changed.
void exerciseChange(const QByteArray& bytes, const QString& path)
{
    std::shared_ptr<TableData> before;
    try {
        before = TableReader::decode(bytes, path);
    } catch (const tfx::EDBEngineError&) {
        return;
    }
    for (int c = 0; c < before->header.fields.size(); ++c) {
        before->ascendingOrder(c);
        for (int other = 0; other < before->header.fields.size(); ++other)
            before->columnInOrder(c, other);
    }
    QByteArray changed = bytes;
    const qsizetype at = qMax<qsizetype>(before->header.headerSize, changed.size() / 2);
    if (at >= changed.size())
        return;
    changed[at] = char(changed[at] ^ (1 + (changed.size() & 0x3F)));
    std::shared_ptr<TableData> fresh, followed;
    try {
        fresh = TableReader::decode(changed, path);
    } catch (const tfx::EDBEngineError&) {
        return;
    }
    followed = TableReader::decode(changed, path, {}, before.get());
    compareTables(*fresh, *followed);
}

void exerciseIndex(const QByteArray& bytes, const QString& path, FileKind kind)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const TableHeader index = parseHeader(data, bytes.size(), bytes.size(), path, kind);
    if (kind != FileKind::SecondaryData)
        return;
    static const QList<TableHeader> tables = referenceTables();
    for (const TableHeader& table : tables) {
        try {
            describeSecondaryIndex(path, index, table);
        } catch (const tfx::EDBEngineError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty folder: a table with memo fields finds no .MB file beside it.
    static const QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const FileKind kind = kindOf(bytes);
    try {
        if (kind == FileKind::Table) {
            exerciseChange(bytes, folder.filePath(QStringLiteral("fuzz.DB")));
            exerciseTable(bytes, folder.filePath(QStringLiteral("fuzz.DB")));
        } else
            exerciseIndex(bytes, folder.filePath(QStringLiteral("fuzz.X")), kind);
    } catch (const tfx::EDBEngineError&) {
    }
    return 0;
}
