/*
 * Turns the rows of a stepped SQLite statement into QVariant cells held in chunks of rows. Column
 * types come from the declared types; columns with no engine type are settled after all rows are
 * in, from the values seen. A result sorted on a text column can be searched by binary search.
 * ResultCursor hands its rows out one by one as copies.
 */
#include "ParadoxResultSet.h"

#include "ParadoxTextFold.h"
#include "ParadoxVirtualTable.h"

#include <QDateTime>
#include <sqlite3.h>

namespace tfx::paradox {

namespace {

// A null pointer, as for a NULL value, gives an empty string; the length is asked for after the
// pointer, so it measures the same form of the value.
QString textOf(sqlite3_stmt* s, int i)
{
    // Text is taken as it stands: asking for it NUL-terminated would make SQLite copy every value
    // the tables hand out, as they hand them out without one.
    const void* p = sqlite3_column_type(s, i) == SQLITE_TEXT ? sqlite3_column_blob(s, i)
                                                             : sqlite3_column_text(s, i);
    return QString::fromUtf8(p ? static_cast<const char*>(p) : "", sqlite3_column_bytes(s, i));
}

QByteArray bytesOf(sqlite3_stmt* s, int i)
{
    const void* p = sqlite3_column_blob(s, i);
    return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(s, i));
}

// A value of a column whose engine type is known.
QVariant typedValue(sqlite3_stmt* s, int i, FieldType type)
{
    // NULL gives a null QVariant whatever the column's type.
    const int kind = sqlite3_column_type(s, i);
    if (kind == SQLITE_NULL)
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return textOf(s, i);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return QVariant::fromValue(qint64(sqlite3_column_int64(s, i)));
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return sqlite3_column_double(s, i);
    case FieldType::Boolean: {
        // An integer counts as true when nonzero; text must be exactly "T" or "F", and any other
        // text reads as NULL.
        if (kind == SQLITE_INTEGER)
            return sqlite3_column_int64(s, i) != 0;
        const QString t = textOf(s, i);
        if (t == QLatin1String("T"))
            return true;
        if (t == QLatin1String("F"))
            return false;
        return {};
    }
    case FieldType::Date: {
        const QDate d = QDate::fromString(textOf(s, i), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        const QTime t = QTime::fromString(textOf(s, i), Qt::ISODateWithMs);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::DateTime: {
        QString text = textOf(s, i);
        // SQLite's date and time text separates the parts with a space; ISO parsing wants a 'T'.
        // Text that does not parse reads as NULL.
        text.replace(QLatin1Char(' '), QLatin1Char('T'));
        const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        return bytesOf(s, i);
    // Unknown falls through to the value's own storage class.
    case FieldType::Unknown:
        break;
    }
    switch (kind) {
    case SQLITE_INTEGER:
        return QVariant::fromValue(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, i);
    case SQLITE_TEXT:
        return textOf(s, i);
    default:
        return bytesOf(s, i);
    }
}

std::string_view utf8View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

} // namespace

QList<Column> ResultSet::columnsOf(sqlite3_stmt* statement, bool enableBcd)
{
    QList<Column> columns;
    const int n = sqlite3_column_count(statement);
    for (int i = 0; i < n; ++i) {
        const char* declared = sqlite3_column_decltype(statement, i);
        columns << columnForDeclaredType(QString::fromUtf8(sqlite3_column_name(statement, i)),
                                         QByteArray(declared ? declared : ""), enableBcd);
    }
    return columns;
}

void ResultSet::appendEmptyRow()
{
    const size_t width = size_t(columns.size());
    // A new chunk starts every rowsPerChunk() rows. Only chunks after the first reserve room for a
    // full chunk of cells.
    if (rowCount % rowsPerChunk() == 0) {
        // The first chunk grows as rows come: most results are a few rows, and a result is
        // kept as long as its tables are unchanged.
        chunks.push_back(std::make_shared<Chunk>());
        if (rowCount > 0)
            chunks.back()->cells().reserve(size_t(rowsPerChunk()) * width);
    }
    std::vector<QVariant>& cells = chunks.back()->cells();
    cells.resize(cells.size() + width);
    ++rowCount;
}

void ResultSet::appendRow(sqlite3_stmt* statement)
{
    appendEmptyRow();
    // appendEmptyRow has already raised rowCount, so the new row is rowCount - 1.
    for (int i = 0; i < columns.size(); ++i)
        cell(rowCount - 1, i) = typedValue(statement, i, columns[i].type);
}

int ResultSet::collect(sqlite3_stmt* statement, bool enableBcd, ResultSet& out)
{
    out.columns = columnsOf(statement, enableBcd);
    const int n = int(out.columns.size());
    int rc;
    // The code that ends the loop is returned: SQLITE_DONE after the last row, otherwise an error
    // code for the caller to check.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        out.appendRow(statement);
    // Expression columns: Float if any value is fractional, else Integer; text or bytes as seen.
    for (int i = 0; i < n; ++i) {
        Column& c = out.columns[i];
        if (c.type != FieldType::Unknown)
            continue;
        bool anyDouble = false, anyInteger = false, anyText = false, anyBytes = false;
        for (qsizetype r = 0; r < out.rowCount; ++r) {
            const QVariant& v = out.cell(r, i);
            switch (v.typeId()) {
            case QMetaType::Double:
                anyDouble = true;
                break;
            case QMetaType::LongLong:
                anyInteger = true;
                break;
            case QMetaType::QString:
                anyText = true;
                break;
            case QMetaType::QByteArray:
                anyBytes = true;
                break;
            default:
                break;
            }
        }
        // Any text makes the column String, ahead of bytes. Integers with no double make it
        // Integer; anything else, including a column with only NULLs, becomes Float. For 1 and 2.5
        // the column is Float and the cells become 1.0 and 2.5.
        if (anyText)
            c.type = FieldType::String;
        else if (anyBytes)
            c.type = FieldType::Bytes;
        else if (anyInteger && !anyDouble)
            c.type = FieldType::Integer;
        else
            c.type = FieldType::Float;
        for (qsizetype r = 0; r < out.rowCount; ++r) {
            QVariant& v = out.cell(r, i);
            if (v.isNull())
                continue;
            // Cells of a Bytes or Integer column keep their values as they are.
            if (c.type == FieldType::Float)
                v = v.toDouble();
            else if (c.type == FieldType::String && v.typeId() != QMetaType::QString)
                v = v.toString();
        }
    }
    return rc;
}

std::optional<qsizetype> ResultSet::firstRowWith(int column, const QVariant& key) const
{
    // nullopt tells the caller this column is not the sorted one; -1 means searched and not found,
    // and a key that is not text is never found.
    if (column != sortedTextColumn)
        return std::nullopt;
    if (key.typeId() != QMetaType::QString)
        return -1;
    const QByteArray wanted = key.toString().toUtf8();
    const std::string_view target = utf8View(wanted);
    // A row's text: kept apart, or from its cell by way of `scratch`.
    QByteArray scratch;
    // Each call may overwrite scratch, so a view is used before the next call.
    const auto textAt = [&](qsizetype row) -> std::optional<std::string_view> {
        if (sortedText)
            return sortedText(row);
        const QVariant& v = heldValue(row, column);
        if (v.isNull())
            return std::nullopt;
        scratch = v.toString().toUtf8();
        return utf8View(scratch);
    };
    // This is a lower-bound search: it finds the first row whose text does not sort before the
    // key. NULL rows count as before any key. For rows NULL, "a", "b", "b" and key "b", low ends
    // at 2.
    qsizetype low = 0, high = rowCount;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const auto t = textAt(middle);
        if (!t || compareText(*t, target) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < rowCount) {
        // The row found must equal the key byte for byte, not merely sort level with it.
        if (const auto t = textAt(low); t && *t == target)
            return low;
    }
    return -1;
}

void ResultSet::copyRow(qsizetype r, QVariantList& row) const
{
    const qsizetype n = columns.size();
    // The caller's list is resized to the column count, so it can be reused from row to row.
    row.resize(n);
    for (qsizetype i = 0; i < n; ++i)
        row[i] = cell(r, i);
}

bool ResultCursor::next(QVariantList& row)
{
    if (m_next >= m_rows->rowCount)
        return false;
    m_rows->copyRow(m_next++, row);
    return true;
}

} // namespace tfx::paradox
