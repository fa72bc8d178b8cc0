/*
 * Builds the list of a table's indexes and picks one for a requested field order. indexesOf adds
 * the primary key from the table header when keyFields > 0, then scans the table's directory for
 * secondary index files with the same base name. It reads each file's header and maps it through
 * describeSecondaryIndex, which resolves each indexed field to a table field and checks its type
 * and size. chooseIndex then searches that list for an ascending index matching the requested
 * fields.
 */
#include "ParadoxIndexCatalog.h"

#include "ParadoxErrors.h"
#include "ParadoxTableReader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tfx::paradox {

namespace {

// Bits of TableHeader::indexFlags.
constexpr int flagCaseInsensitive = 0x01;
constexpr int flagDescending = 0x10;

} // namespace

// A secondary index holds the indexed fields, then the table's key fields, then the block hint.
IndexDescription describeSecondaryIndex(const QString& path, const TableHeader& x,
                                        const TableHeader& table)
{
    // The index's fields minus the trailing block-hint field and the table's key fields. For
    // example, 4 fields with 2 key fields leave m = 1.
    const int m = int(x.fields.size()) - 1 - table.keyFields;
    if (m < 1)
        throwCorruptHeader(path);
    IndexDescription d;
    d.path = path;
    d.maintained = x.fileType == 5 || x.fileType == 8;
    // The flags are honoured only in version 0x0C files.
    d.descending = x.version >= 0x0C && (x.indexFlags & flagDescending);
    d.caseInsensitive = x.version >= 0x0C && (x.indexFlags & flagCaseInsensitive);
    d.name = x.indexName;
    for (int i = 0; i < m; ++i) {
        // The field numbers in the header (1-based) are preferred. Without them, a single-field
        // index uses indexFieldNumber, and any other index matches fields by name.
        int field = -1;
        if (!x.fieldNumbers.isEmpty())
            field = x.fieldNumbers[i] - 1;
        else if (m == 1)
            field = x.indexFieldNumber - 1;
        else
            field = table.fieldIndex(x.fields[i].name);
        if (field < 0 || field >= table.fields.size())
            throwCorruptHeader(path);
        const FieldInfo& tf = table.fields[field];
        // The type and size byte must both match, so equal bytes in the index and the table hold
        // the same value.
        if (tf.type != x.fields[i].type || tf.sizeByte != x.fields[i].sizeByte)
            throwCorruptHeader(path);
        d.fields << field;
    }
    return d;
}

QList<IndexDescription> indexesOf(const QString& tablePath, const TableHeader& table)
{
    QList<IndexDescription> result;
    const QFileInfo info(tablePath);
    // The primary index is listed first, covering fields 0 … keyFields−1, and has an empty path.
    if (table.keyFields > 0) {
        // The .PX file repeats the key fields the .DB header names; its path stays empty.
        IndexDescription primary;
        primary.primary = true;
        primary.maintained = true;
        for (int i = 0; i < table.keyFields; ++i)
            primary.fields << i;
        result << primary;
    }
    // Matches suffixes made of X and then G plus one hex digit, or two hex digits.
    static const QRegularExpression secondary(QStringLiteral("^X(G[0-9A-F]|[0-9A-F]{2})$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString base = info.completeBaseName();
    const QDir dir = info.dir();
    // Sorted by name, so secondary indexes are listed in file-name order; hidden files are
    // included.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QFileInfo candidate(name);
        if (candidate.completeBaseName().compare(base, Qt::CaseInsensitive) != 0 ||
            !secondary.match(candidate.suffix()).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        // A corrupt header in any one index file throws and aborts the whole listing.
        result << describeSecondaryIndex(
            path, TableReader::readHeader(path, FileKind::SecondaryData), table);
    }
    return result;
}

std::optional<IndexDescription> chooseIndex(const QList<IndexDescription>& indexes,
                                            const TableHeader& table, const QStringList& fieldNames)
{
    // Any name the table lacks gives nullopt at once.
    QList<int> wanted;
    for (const QString& name : fieldNames) {
        const int f = table.fieldIndex(name.trimmed());
        if (f < 0)
            return std::nullopt;
        wanted << f;
    }
    const IndexDescription* prefix = nullptr;
    for (const IndexDescription& d : indexes) {
        if (d.descending || d.fields.size() < wanted.size() ||
            d.fields.mid(0, wanted.size()) != wanted)
            continue;
        // An exact match is returned at once; otherwise the first prefix match in list order is
        // used. For wanted [2] with indexes [2,0] then [2], the second is returned.
        if (d.fields.size() == wanted.size())
            return d;
        if (!prefix)
            prefix = &d;
    }
    if (prefix)
        return *prefix;
    return std::nullopt;
}

} // namespace tfx::paradox
