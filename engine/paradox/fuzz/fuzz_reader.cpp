// libFuzzer target of the Paradox reader. The input is one file, read as the kind its header's
// file type names: a table is decoded whole and every value read, sorted and folded as queries
// use them; an index header is parsed and a secondary index matched against tables it could
// belong to. Engine errors are what damage must give; anything else is a finding.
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
        if (kind == FileKind::Table)
            exerciseTable(bytes, folder.filePath(QStringLiteral("fuzz.DB")));
        else
            exerciseIndex(bytes, folder.filePath(QStringLiteral("fuzz.X")), kind);
    } catch (const tfx::EDBEngineError&) {
    }
    return 0;
}
