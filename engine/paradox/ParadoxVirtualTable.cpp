#include "ParadoxVirtualTable.h"

#include "ParadoxSideBySide.h"
#include "ParadoxSqlFunctions.h"
#include "ParadoxTableReader.h"
#include "ParadoxTextFold.h"

#include <QRegularExpression>
#include <cstring>
#include <sqlite3.h>

namespace tfx::paradox {

namespace {

// The plan chosen in xBestIndex travels to xFilter as idxNum (order column + 1, descending
// bit) and idxStr (the columns of the consumed equality constraints, in argv order).
constexpr int descendingBit = 1 << 16;

struct VTab
{
    sqlite3_vtab base;
    VirtualTableHost* host;
    int entry;
    TableHeader header;
};

// Rows are visited as positions in the arrangement of the table by the order column (or in
// chain order), where every column read is laid out front to back.
struct VCursor
{
    sqlite3_vtab_cursor base;
    std::shared_ptr<const TableData> data;
    int orderColumn = -1;
    bool reverse = false;
    bool filtered = false;
    std::vector<quint32> positions; // ascending, when filtered
    qsizetype pos = 0;
    qsizetype count = 0;
    qsizetype total = 0;
    std::vector<const ColumnData*> columns;
    std::string scratch;

    size_t position() const
    {
        if (filtered)
            return positions[size_t(reverse ? count - 1 - pos : pos)];
        return size_t(reverse ? total - 1 - pos : pos);
    }
};

bool consumesEquality(PxType type)
{
    return type == PxType::Alpha || type == PxType::Logical;
}

bool orderable(PxType type)
{
    return storageOf(type) != Storage::Blob;
}

QString quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

int fail(sqlite3_vtab* vtab, VirtualTableHost* host, const char* message)
{
    host->setPendingError(std::current_exception());
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", message);
    return SQLITE_ERROR;
}

int xConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
             char** err)
{
    auto* host = static_cast<VirtualTableHost*>(aux);
    if (argc < 4) {
        *err = sqlite3_mprintf("paradox: missing table entry");
        return SQLITE_ERROR;
    }
    const int entry = std::atoi(argv[3]);
    auto vtab = std::make_unique<VTab>();
    std::memset(&vtab->base, 0, sizeof vtab->base);
    vtab->host = host;
    vtab->entry = entry;
    try {
        vtab->header = TableReader::readHeader(host->entryPath(entry), FileKind::Table);
    } catch (const std::exception& e) {
        host->setPendingError(std::current_exception());
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    QStringList columns;
    for (const FieldInfo& f : vtab->header.fields) {
        QString c = quoted(f.name) + QLatin1Char(' ') + declaredType(f);
        if (f.type == PxType::Alpha || f.type == PxType::Memo || f.type == PxType::FmtMemo)
            c += QStringLiteral(" COLLATE ") + QLatin1String(textCollation);
        columns << c;
    }
    const QByteArray schema =
        (QStringLiteral("CREATE TABLE x(") + columns.join(QStringLiteral(", ")) + ')').toUtf8();
    const int rc = sqlite3_declare_vtab(db, schema.constData());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    *out = &vtab.release()->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* base)
{
    delete reinterpret_cast<VTab*>(base);
    return SQLITE_OK;
}

bool equalityOn(const sqlite3_index_info* info, int column)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (info->aConstraintUsage[i].argvIndex != 0 && c.op == SQLITE_INDEX_CONSTRAINT_EQ &&
            c.iColumn == column)
            return true;
    }
    return false;
}

// The fields a scan reads: the columns SQLite takes from it, and those the module itself filters
// and orders by.
FieldSet fieldsRead(const sqlite3_index_info* info, int fieldCount)
{
    FieldSet read(size_t(fieldCount), false);
    for (int f = 0; f < fieldCount; ++f)
        read[size_t(f)] = (info->colUsed >> qMin(f, 63)) & 1; // bit 63: the 64th field and on
    const auto add = [&](int column) {
        if (column >= 0 && column < fieldCount)
            read[size_t(column)] = true;
    };
    for (int i = 0; i < info->nConstraint; ++i)
        add(info->aConstraint[i].iColumn);
    for (int i = 0; i < info->nOrderBy; ++i)
        add(info->aOrderBy[i].iColumn);
    return read;
}

// The text fields a scan may order by, and those it may match with LIKE.
TextWork textWorkOf(sqlite3_index_info* info, const QList<FieldInfo>& fields)
{
    TextWork work{std::vector<bool>(size_t(fields.size()), false),
                  std::vector<bool>(size_t(fields.size()), false)};
    const auto isText = [&](int column) {
        return column >= 0 && column < fields.size() && fields[column].type == PxType::Alpha;
    };
    // Not for GROUP BY, whose rows need only lie together (a grouped sum ranks its keys
    // while it adds up).
    for (int i = 0; i < info->nOrderBy && sqlite3_vtab_distinct(info) != 1; ++i) {
        if (isText(info->aOrderBy[i].iColumn))
            work.ranked[size_t(info->aOrderBy[i].iColumn)] = true;
    }
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.usable && c.op == SQLITE_INDEX_CONSTRAINT_LIKE && isText(c.iColumn))
            work.folded[size_t(c.iColumn)] = true;
    }
    return work;
}

int xBestIndex(sqlite3_vtab* base, sqlite3_index_info* info)
{
    auto* vtab = reinterpret_cast<VTab*>(base);
    const auto& fields = vtab->header.fields;
    vtab->host->addEntryFields(vtab->entry, fieldsRead(info, int(fields.size())));
    vtab->host->addEntryTextWork(vtab->entry, textWorkOf(info, fields));
    double rows = double(qMax<quint32>(vtab->header.numRecords, 1));
    QByteArray equalities;
    int argvIndex = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.iColumn < 0 || c.iColumn >= fields.size())
            continue;
        char kind;
        if (c.op == SQLITE_INDEX_CONSTRAINT_EQ && consumesEquality(fields[c.iColumn].type)) {
            // Only collations whose equality is exact equality: ours and BINARY.
            const char* coll = sqlite3_vtab_collation(info, i);
            if (coll && sqlite3_stricmp(coll, textCollation) != 0 &&
                sqlite3_stricmp(coll, "BINARY") != 0)
                continue;
            kind = 'e';
        } else if (c.op == SQLITE_INDEX_CONSTRAINT_LIKE &&
                   fields[c.iColumn].type == PxType::Alpha) {
            kind = 'l'; // the same test as our like(), on text folded once per table
        } else {
            continue;
        }
        info->aConstraintUsage[i].argvIndex = ++argvIndex;
        info->aConstraintUsage[i].omit = 1;
        if (!equalities.isEmpty())
            equalities += ',';
        equalities += kind + QByteArray::number(c.iColumn);
        rows /= 10;
    }
    // The table is handed out in the order asked for: the order is worked out once for each
    // version of the table (and kept across changes that leave it), where SQLite would sort the
    // rows of every statement with the text collation. Not for an equality on the ordered
    // column, which leaves rows that need no order.
    int idxNum = 0;
    if (info->nOrderBy == 1 && !equalityOn(info, info->aOrderBy[0].iColumn)) {
        const int column = info->aOrderBy[0].iColumn;
        if (column >= 0 && column < fields.size() && orderable(fields[column].type)) {
            idxNum = (column + 1) | (info->aOrderBy[0].desc ? descendingBit : 0);
            info->orderByConsumed = 1;
        }
    }
    info->idxNum = idxNum;
    if (!equalities.isEmpty()) {
        info->idxStr = sqlite3_mprintf("%s", equalities.constData());
        info->needToFreeIdxStr = 1;
    }
    info->estimatedRows = sqlite3_int64(rows) + 1;
    info->estimatedCost = rows + 1;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* cursor = new VCursor();
    std::memset(&cursor->base, 0, sizeof cursor->base);
    *out = &cursor->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* base)
{
    delete reinterpret_cast<VCursor*>(base);
    return SQLITE_OK;
}

std::string_view textValue(sqlite3_value* value)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return std::string_view(p ? p : "", size_t(sqlite3_value_bytes(value)));
}

// Calls keep(position) for every candidate: all positions, or those kept so far. Room is taken
// at once for all of them, or, when those kept hold one of `distinct` values, for a few times
// their share: the positions of a whole product table take megabytes of fresh pages, which an
// equality on a code would fill with one.
template <typename Keep> void narrow(VCursor& cursor, Keep keep, size_t distinct = 1)
{
    const size_t candidates = cursor.filtered ? cursor.positions.size() : size_t(cursor.total);
    std::vector<quint32> out;
    out.reserve(distinct <= 1 ? candidates : qMin(candidates, 2 * candidates / distinct + 16));
    if (cursor.filtered) {
        for (quint32 p : cursor.positions) {
            if (keep(p))
                out.push_back(p);
        }
    } else {
        for (quint32 p = 0; p < quint32(cursor.total); ++p) {
            if (keep(p))
                out.push_back(p);
        }
    }
    cursor.positions = std::move(out);
    cursor.filtered = true;
}

// Keeps no position.
void keepNone(VCursor& cursor)
{
    cursor.positions.clear();
    cursor.filtered = true;
}

// How many values a field's equality tells apart: its distinct texts, or true and false.
quint32 distinctValues(const TableData& t, int column)
{
    const auto& values = t.columns[size_t(column)].values;
    return t.header.fields[column].type == PxType::Logical ? 2 : values ? values->size() : 0;
}

// Keeps the positions whose field equals the constraint value, compared as SQLite compares a
// text column with it (a number is compared by its text; NULL and BLOB never equal).
void keepEqual(VCursor& cursor, int column, sqlite3_value* value)
{
    const TableData& t = *cursor.data;
    const ColumnData& c = t.columnInOrder(cursor.orderColumn, column);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL || type == SQLITE_BLOB) {
        keepNone(cursor);
        return;
    }
    const std::string_view wanted = textValue(value);
    if (t.header.fields[column].type == PxType::Logical) {
        const bool valid = type == SQLITE_TEXT && (wanted == "T" || wanted == "F");
        const qint32 truth = wanted == "T" ? 1 : 0;
        narrow(cursor, [&](quint32 p) { return valid && !c.isNull(p) && c.ints[p] == truth; });
        return;
    }
    // Equal texts share their id; a text no row holds keeps none.
    const std::optional<quint32> id = c.values->find(wanted);
    if (!id) {
        keepNone(cursor);
        return;
    }
    narrow(
        cursor, [&](quint32 p) { return !c.isNull(p) && c.ids[p] == *id; }, c.values->size());
}

// Matches every folded value with the pattern, in the order they lie in memory, which the
// processor fetches ahead of the matching; a column of many, such as the descriptions of a
// whole catalogue, in two halves on two threads.
void matchEveryValue(const LikePattern& pattern, const FoldedText& folded,
                     std::vector<qint8>& matches)
{
    const auto matchRange = [&](size_t first, size_t end) {
        for (size_t id = first; id < end; ++id)
            matches[id] = pattern.matchesFolded(folded.at(id)) ? 1 : 0;
    };
    const size_t count = matches.size();
    if (count < valuesWorthTwoThreads) {
        matchRange(0, count);
        return;
    }
    const size_t middle = count / 2;
    runSideBySide([&] { matchRange(middle, count); }, [&] { matchRange(0, middle); });
}

void keepLike(VCursor& cursor, int column, sqlite3_value* value)
{
    const TableData& t = *cursor.data;
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        keepNone(cursor);
        return;
    }
    const ColumnData& c = t.columnInOrder(cursor.orderColumn, column);
    const FoldedText& folded = t.foldedValues(column);
    const LikePattern pattern(textValue(value), std::nullopt);
    // Each distinct value is matched once, when a row first holds it; or all of them first, when
    // the rows left are at least as many.
    std::vector<qint8> matches(c.values->size(), -1);
    const size_t candidates = cursor.filtered ? cursor.positions.size() : size_t(cursor.total);
    if (candidates >= matches.size())
        matchEveryValue(pattern, folded, matches);
    narrow(cursor, [&](quint32 p) {
        if (c.isNull(p))
            return false;
        qint8& m = matches[c.ids[p]];
        if (m < 0)
            m = pattern.matchesFolded(folded.at(c.ids[p])) ? 1 : 0;
        return m == 1;
    });
}

int xFilter(sqlite3_vtab_cursor* base, int idxNum, const char* idxStr, int argc,
            sqlite3_value** argv)
{
    auto* cursor = reinterpret_cast<VCursor*>(base);
    auto* vtab = reinterpret_cast<VTab*>(base->pVtab);
    try {
        cursor->data = vtab->host->entryData(vtab->entry);
    } catch (const std::exception& e) {
        return fail(&vtab->base, vtab->host, e.what());
    }
    const TableData& t = *cursor->data;
    if (!sameColumns(t.header, vtab->header)) {
        vtab->host->setStructureChanged(vtab->entry);
        sqlite3_free(vtab->base.zErrMsg);
        vtab->base.zErrMsg = sqlite3_mprintf("table structure changed");
        return SQLITE_ERROR;
    }
    cursor->pos = 0;
    cursor->total = t.rowCount;
    cursor->filtered = false;
    cursor->positions.clear();
    cursor->orderColumn = (idxNum & 0xFFFF) - 1;
    cursor->reverse = (idxNum & descendingBit) != 0;
    cursor->columns.assign(size_t(t.header.fields.size()), nullptr);
    try {
        const QList<QByteArray> constraints =
            idxStr ? QByteArray(idxStr).split(',') : QList<QByteArray>();
        // Equalities first, as they are cheap and usually narrow the most, and among them those
        // on the fields with the most distinct values (a code before a flag); then LIKE.
        std::vector<std::pair<int, int>> equalities, likes; // field, argument
        for (int i = 0; i < constraints.size() && i < argc; ++i) {
            if (constraints[i].isEmpty())
                continue;
            const int column = constraints[i].mid(1).toInt();
            (constraints[i][0] == 'e' ? equalities : likes).emplace_back(column, i);
        }
        std::stable_sort(equalities.begin(), equalities.end(), [&](const auto& a, const auto& b) {
            return distinctValues(t, a.first) > distinctValues(t, b.first);
        });
        for (const auto& [column, i] : equalities)
            keepEqual(*cursor, column, argv[i]);
        for (const auto& [column, i] : likes)
            keepLike(*cursor, column, argv[i]);
    } catch (const std::exception& e) {
        return fail(&vtab->base, vtab->host, e.what());
    }
    cursor->count = cursor->filtered ? qsizetype(cursor->positions.size()) : cursor->total;
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* base)
{
    ++reinterpret_cast<VCursor*>(base)->pos;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* base)
{
    auto* cursor = reinterpret_cast<VCursor*>(base);
    return cursor->pos >= cursor->count;
}

void appendDate(std::string& out, qint64 day)
{
    const QDate d = dayNumberToDate(qint32(day));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    out += buf;
}

void appendTime(std::string& out, qint64 ms)
{
    char buf[24];
    const int s = int(ms / 1000);
    const int frac = int(ms % 1000);
    if (frac)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", s / 3600, s / 60 % 60, s % 60, frac);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    out += buf;
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int column)
{
    auto* cursor = reinterpret_cast<VCursor*>(base);
    const TableData& t = *cursor->data;
    const ColumnData*& arranged = cursor->columns[size_t(column)];
    if (!arranged) {
        try {
            arranged = &t.columnInOrder(cursor->orderColumn, column);
        } catch (const std::exception&) {
            sqlite3_result_error_nomem(ctx);
            return SQLITE_NOMEM;
        }
    }
    const ColumnData& c = *arranged;
    const size_t r = cursor->position();
    if (c.isNull(r)) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const FieldInfo& f = t.header.fields[column];
    std::string& s = cursor->scratch;
    switch (f.type) {
    case PxType::Short:
    case PxType::Long:
    case PxType::AutoInc:
        sqlite3_result_int64(ctx, c.ints[size_t(r)]);
        break;
    case PxType::Logical:
        sqlite3_result_text(ctx, c.ints[size_t(r)] ? "T" : "F", 1, SQLITE_STATIC);
        break;
    case PxType::Number:
    case PxType::Money:
    case PxType::BCD:
        sqlite3_result_double(ctx, c.reals[size_t(r)]);
        break;
    case PxType::Date:
        s.clear();
        appendDate(s, c.ints[size_t(r)]);
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    case PxType::Time:
        s.clear();
        appendTime(s, c.ints[size_t(r)]);
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    case PxType::Timestamp: {
        const qint64 ms = qint64(c.reals[size_t(r)]);
        s.clear();
        appendDate(s, ms / 86400000);
        s += ' ';
        appendTime(s, ms % 86400000);
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case PxType::Alpha: {
        const std::string_view v = c.text(r);
        sqlite3_result_text(ctx, v.data(), int(v.size()), SQLITE_STATIC);
        break;
    }
    case PxType::Bytes: {
        const std::string_view v = c.text(r);
        sqlite3_result_blob(ctx, v.data(), int(v.size()), SQLITE_STATIC);
        break;
    }
    case PxType::Memo:
    case PxType::FmtMemo: {
        const auto bytes = t.blobFromSlot(column, c.slot(r, size_t(f.length)));
        if (!bytes) {
            sqlite3_result_null(ctx);
            break;
        }
        s.clear();
        t.header.codec.appendUtf8(s, reinterpret_cast<const uchar*>(bytes->constData()),
                                  bytes->size());
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case PxType::Blob:
    case PxType::Ole:
    case PxType::Graphic: {
        const auto bytes = t.blobFromSlot(column, c.slot(r, size_t(f.length)));
        if (!bytes)
            sqlite3_result_null(ctx);
        else
            sqlite3_result_blob(ctx, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
        break;
    }
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid)
{
    auto* cursor = reinterpret_cast<VCursor*>(base);
    const size_t p = cursor->position();
    *rowid = cursor->orderColumn < 0 ? sqlite3_int64(p)
                                     : cursor->data->ascendingOrder(cursor->orderColumn)[p];
    return SQLITE_OK;
}

const sqlite3_module paradoxModule = {
    /* iVersion */ 1,
    /* xCreate */ xConnect,
    /* xConnect */ xConnect,
    xBestIndex,
    xDisconnect,
    /* xDestroy */ xDisconnect,
    xOpen,
    xClose,
    xFilter,
    xNext,
    xEof,
    xColumn,
    xRowid,
    /* xUpdate */ nullptr,
    /* xBegin */ nullptr,
    /* xSync */ nullptr,
    /* xCommit */ nullptr,
    /* xRollback */ nullptr,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr,
};

} // namespace

void registerParadoxModule(sqlite3* db, VirtualTableHost* host)
{
    sqlite3_create_module_v2(db, moduleName, &paradoxModule, host, nullptr);
}

QString declaredType(const FieldInfo& f)
{
    switch (f.type) {
    case PxType::Alpha:
        return QStringLiteral("VARCHAR(%1)").arg(f.sizeByte);
    case PxType::Date:
        return QStringLiteral("DATE");
    case PxType::Short:
        return QStringLiteral("SMALLINT");
    case PxType::Long:
        return QStringLiteral("INTEGER");
    case PxType::AutoInc:
        return QStringLiteral("AUTOINC INTEGER");
    case PxType::Money:
        return QStringLiteral("MONEY REAL");
    case PxType::Number:
        return QStringLiteral("FLOAT");
    case PxType::BCD:
        return QStringLiteral("BCD REAL");
    case PxType::Logical:
        return QStringLiteral("LOGICAL");
    case PxType::Memo:
        return QStringLiteral("MEMO TEXT");
    case PxType::FmtMemo:
        return QStringLiteral("FMTMEMO TEXT");
    case PxType::Blob:
        return QStringLiteral("BLOB");
    case PxType::Ole:
        return QStringLiteral("OLE BLOB");
    case PxType::Graphic:
        return QStringLiteral("GRAPHIC BLOB");
    case PxType::Time:
        return QStringLiteral("TIME");
    case PxType::Timestamp:
        return QStringLiteral("TIMESTAMP");
    case PxType::Bytes:
        return QStringLiteral("BYTES BLOB(%1)").arg(f.sizeByte);
    }
    return QString();
}

Column columnForDeclaredType(const QString& name, const QByteArray& declared, bool enableBcd)
{
    static const QRegularExpression sized(QStringLiteral("^(VARCHAR|BYTES BLOB)\\((\\d+)\\)$"));
    Column c;
    c.name = name;
    const auto m = sized.match(QString::fromLatin1(declared));
    if (m.hasMatch()) {
        c.type = m.captured(1) == QLatin1String("VARCHAR") ? FieldType::String : FieldType::Bytes;
        c.size = m.captured(2).toInt();
        return c;
    }
    static const QHash<QByteArray, FieldType> types = {
        {"DATE", FieldType::Date},
        {"SMALLINT", FieldType::SmallInt},
        {"INTEGER", FieldType::Integer},
        {"AUTOINC INTEGER", FieldType::AutoInc},
        {"MONEY REAL", FieldType::Currency},
        {"FLOAT", FieldType::Float},
        {"BCD REAL", FieldType::BCD},
        {"LOGICAL", FieldType::Boolean},
        {"MEMO TEXT", FieldType::Memo},
        {"FMTMEMO TEXT", FieldType::Memo},
        {"BLOB", FieldType::Blob},
        {"OLE BLOB", FieldType::Blob},
        {"GRAPHIC BLOB", FieldType::Graphic},
        {"TIME", FieldType::Time},
        {"TIMESTAMP", FieldType::DateTime},
    };
    c.type = types.value(declared, FieldType::Unknown);
    if (c.type == FieldType::BCD && !enableBcd)
        c.type = FieldType::Float;
    return c;
}

bool sameColumns(const TableHeader& a, const TableHeader& b)
{
    if (a.fields.size() != b.fields.size())
        return false;
    for (int i = 0; i < a.fields.size(); ++i) {
        const FieldInfo& x = a.fields[i];
        const FieldInfo& y = b.fields[i];
        if (x.name != y.name || x.type != y.type || x.sizeByte != y.sizeByte)
            return false;
    }
    return true;
}

} // namespace tfx::paradox
