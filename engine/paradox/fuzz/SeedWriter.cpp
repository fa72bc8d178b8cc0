// Writes the writer-made part of the reader fuzzer's seed corpus: tables of every field kind in
// each header layout, plain and encrypted, with memo leaders, several blocks and secondary index
// headers, made with the same writer as the tests.
#include "ParadoxTestWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using namespace tfx::paradox;
using namespace tfx::paradox::test;

namespace {

// One table holding each of the fifteen field kinds. Its rows are ordinary values, then a row
// where only AutoInc has a value, then boundary values such as 29 February, the years 1 and 9999,
// and the largest Short.
TestTable everyKind()
{
    TestTable t;
    t.fields = {
        {"A", PxType::Alpha, 10},     {"D", PxType::Date, 0},     {"S", PxType::Short, 0},
        {"I", PxType::Long, 0},       {"M", PxType::Money, 0},    {"N", PxType::Number, 0},
        {"L", PxType::Logical, 0},    {"Memo", PxType::Memo, 15}, {"Blob", PxType::Blob, 12},
        {"G", PxType::Graphic, 12},   {"T", PxType::Time, 0},     {"TS", PxType::Timestamp, 0},
        {"Auto", PxType::AutoInc, 0}, {"Bcd", PxType::BCD, 2},    {"Y", PxType::Bytes, 3}};
    t.rows = {
        {"ação", QDate(2020, 2, 29), -5, 70000, 12.5, -0.25, true, QStringLiteral("nota"),
         QByteArray("\x01\x02", 2), QVariant(), QTime(23, 59, 59, 999),
         QDateTime(QDate(1999, 12, 31), QTime(23, 0)), 1, 3.14, QByteArray("\x00\x01\x02", 3)},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 2, QVariant(), QVariant()},
        {"Ç", QDate(1, 1, 1), 32767, -2, -1.0, 0.0, false, QVariant(), QVariant(), QVariant(),
         QTime(0, 0), QDateTime(QDate(9999, 12, 31), QTime(0, 0)), 3, -0.5, QByteArray("z")}};
    return t;
}

// Short rows over many small blocks, so that block links matter.
TestTable manyBlocks()
{
    TestTable t;
    t.fields = {{"Produto", PxType::Alpha, 15},
                {"Quantidade", PxType::Number, 0},
                {"Cancelado", PxType::Alpha, 1}};
    // One key field makes buildTable write a keyed table (file type 0), and puts Produto after the
    // indexed fields of each secondary index built from it.
    t.keyFields = 1;
    // Three records per block over 14 rows gives five blocks: four full and a last one of two.
    t.recordsPerBlock = 3;
    // Produto runs P000 to P013, and Cancelado is "T" where i % 4 is zero: rows 0, 4, 8 and 12.
    for (int i = 0; i < 14; ++i)
        t.rows << QVariantList{QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), i * 1.5,
                               i % 4 ? "F" : "T"};
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program takes exactly one argument, the output folder; anything else exits with status
    // 2.
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: paradox_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QString folder = app.arguments().at(1);
    // Creates the folder and any parents it lacks, since every file below is written into it.
    QDir().mkpath(folder);
    const auto save = [&](const QString& name, const QByteArray& bytes) {
        writeFile(QDir(folder).filePath(name), bytes);
    };

    struct Layout
    {
        const char* name;
        int version;
        int codePage;
        QByteArray password;
    };
    // Each layout is applied to a fresh everyKind table; a non-empty password makes buildTable
    // encrypt the blocks and the memo file.
    const Layout layouts[] = {{"kinds7", 0x0C, 1252, {}},
                              {"kinds5-encrypted", 0x0B, 1252, "segredo"},
                              {"kinds4", 0x09, 437, {}}};
    for (const Layout& layout : layouts) {
        TestTable t = everyKind();
        t.version = layout.version;
        t.codePage = layout.codePage;
        t.password = layout.password;
        if (t.codePage == 437)
            t.rows[0][0] = QVariant(); // code page 437 has no "ã": the field stays empty
        save(QString::fromLatin1(layout.name) + QStringLiteral(".DB"), buildTable(t).db);
    }

    TestTable blocks = manyBlocks();
    save(QStringLiteral("blocks7.DB"), buildTable(blocks).db);
    // Two header-only index files over the block table: one named "qc" over Quantidade and
    // Cancelado with flag 1, and one unnamed over Cancelado, built as not maintained.
    save(QStringLiteral("blocks7.XG0"), buildSecondaryIndex(blocks, {2, 3}, "qc", 0x01));
    save(QStringLiteral("blocks7.X03"), buildSecondaryIndex(blocks, {3}, {}, 0, false));
    // Version 4 is below 5, so buildHeader writes the short header, where the password checksum
    // goes directly into the first encryption field.
    blocks.version = 0x04;
    blocks.codePage = 0;
    blocks.sortOrderName.clear();
    blocks.password = "abc";
    save(QStringLiteral("blocks35-encrypted.DB"), buildTable(blocks).db);
    return 0;
}
