/*
 * Presents a named set of rows read from a database cursor, with fields either declared through
 * addField or built from the cursor's columns, and supports browsing, lookups and editing one row
 * at a time. open binds fields to columns, then either takes back the rows shelved by the last
 * close or starts from the new cursor, and fetches the first rows; later rows arrive on demand
 * through fetchMore. When every field is a plain column and no calculation is set, the cursor's
 * held rows are read in place instead of copied. m_active points at the row that field reads and
 * writes use, so steps that move or grow storage reset it. edit copies held rows and saves the
 * current row, and post writes each changed data field through the connection.
 */
#include "DataSet.h"

#include "Connection.h"
#include "Database.h"
#include "Exception.h"

#include <QSignalBlocker>
#include <algorithm>

namespace tfx {

namespace {
// Types match by kind, not exactly, so a declared field accepts any column type of the same kind.
bool sameKind(FieldType declared, FieldType actual)
{
    return fieldKind(declared) == fieldKind(actual);
}
} // namespace

DataSet::DataSet(const QString& name, Database& database, QObject* parent)
    : QObject(parent), m_database(database)
{
    setObjectName(name);
}

// The closer added on the first open stays registered across close and reopen, and it is removed
// only here.
DataSet::~DataSet()
{
    if (m_closer)
        m_database.removeCloser(m_closer);
}

void DataSet::fail(const QString& message) const
{
    throw EDatabaseError(name() + QStringLiteral(": ") + message);
}

void DataSet::addField(const FieldDef& def)
{
    // Once any field is declared, bindColumns keeps the declared list instead of building one from
    // the columns.
    m_fieldsDeclared = true;
    m_fields.push_back(std::make_unique<Field>(*this, int(m_fields.size()), def));
}

Field* DataSet::findField(const QString& name) const
{
    for (const auto& field : m_fields) {
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name) const
{
    Field* field = findField(name);
    if (!field)
        fail(QStringLiteral("Field '%1' not found").arg(name));
    return *field;
}

void DataSet::open()
{
    if (active())
        return;
    // Lookup sources must be open before the first row is fetched.
    for (const auto& field : m_fields) {
        if (field->def().use == FieldKindOfUse::Lookup && field->def().lookupDataSet &&
            !field->def().lookupDataSet->active())
            field->def().lookupDataSet->open();
    }
    std::unique_ptr<Cursor> cursor = openCursor(m_database.connection());
    // This must run before takeShelved, which compares the shelved width with the field count that
    // bindColumns may have rebuilt.
    bindColumns(cursor->columns());
    // Shelved rows are taken only when the new cursor keeps as many rows as the shelved one;
    // otherwise the new cursor starts with no rows.
    if (!takeShelved(*cursor))
        holdOrFetch(std::move(cursor));
    // Whatever was not taken is dropped here.
    m_shelved = {};
    m_state = State::Browse;
    // It is added once, so reopening does not register a second closer.
    if (!m_closer)
        m_closer = m_database.addCloser([this] { close(); });
    // The first rows arrive with opened(), not as a fetch of their own.
    QSignalBlocker quiet(this);
    try {
        fetchMore(FirstFetch);
    } catch (...) {
        close();
        throw;
    }
    quiet.unblock();
    // Row 0 is current when the first fetch gave any row, and -1 marks an empty set.
    m_current = isEmpty() ? -1 : 0;
    m_active = currentRow();
    emit opened();
}

void DataSet::bindColumns(const QList<Column>& columns)
{
    // Without declared fields, each open rebuilds the fields from this cursor's columns, so field
    // indices follow column order.
    if (!m_fieldsDeclared) {
        m_fields.clear();
        for (const Column& column : columns) {
            FieldDef def;
            def.name = column.name;
            def.type = column.type;
            def.size = column.size;
            m_fields.push_back(std::make_unique<Field>(*this, int(m_fields.size()), def));
        }
    }
    m_columns = columns;
    m_columnOfField.clear();
    for (const auto& field : m_fields) {
        int found = -1;
        // Only data fields need a column; lookup and calculated fields stay at -1 in
        // m_columnOfField.
        if (field->def().use == FieldKindOfUse::Data) {
            for (int c = 0; c < columns.size(); ++c) {
                if (columns[c].name.compare(field->fieldName(), Qt::CaseInsensitive) == 0) {
                    found = c;
                    break;
                }
            }
            if (found < 0)
                fail(QStringLiteral("Field '%1' not found").arg(field->fieldName()));
            if (!sameKind(field->dataType(), columns[found].type))
                fail(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                         .arg(field->fieldName(), fieldTypeName(field->dataType()),
                              fieldTypeName(columns[found].type)));
        }
        m_columnOfField << found;
    }
}

void DataSet::holdOrFetch(std::unique_ptr<Cursor> cursor)
{
    m_rows.reset(int(m_fields.size()));
    m_cursor = std::move(cursor);
    m_atEnd = false;
    m_held = nullptr;
    // Held rows are used only when no calculation runs and every field maps to a column; they are
    // then read in place, and m_atEnd is set at once.
    const bool columnsOnly =
        !onCalcFields && std::all_of(m_columnOfField.cbegin(), m_columnOfField.cend(),
                                     [](int column) { return column >= 0; });
    if (columnsOnly && m_cursor->heldRows()) {
        m_held = m_cursor->heldRows();
        m_atEnd = true;
    }
}

// Editing changes the data set's own rows: the held rows are copied in first.
void DataSet::copyHeldRows()
{
    if (!m_held)
        return;
    // m_held is cleared first so that currentRow, at the end, reads the copied rows.
    const HeldRows* held = std::exchange(m_held, nullptr);
    m_rows.reset(int(m_fields.size()));
    for (qsizetype r = 0; r < held->heldRowCount(); ++r) {
        QVariant* row = m_rows.append();
        for (size_t f = 0; f < m_fields.size(); ++f)
            row[f] = held->heldValue(r, m_columnOfField[int(f)]);
    }
    m_active = currentRow();
}

QVariant* DataSet::currentRow()
{
    if (m_current < 0)
        return nullptr;
    if (!m_held)
        return m_rows.row(m_current);
    // The current held row is assembled in field order into m_heldRow, and the next call
    // overwrites it.
    m_heldRow.resize(m_fields.size());
    for (size_t f = 0; f < m_fields.size(); ++f)
        m_heldRow[f] = m_held->heldValue(m_current, m_columnOfField[int(f)]);
    return m_heldRow.data();
}

void DataSet::close()
{
    if (!active())
        return;
    // This runs before the state and the cursor are reset, since shelve needs both.
    shelve();
    m_state = State::Inactive;
    m_cursor.reset();
    m_held = nullptr;
    m_heldRow.clear();
    m_rows.reset(int(m_fields.size()));
    m_current = -1;
    m_active = nullptr;
    m_locateIndex.clear();
    m_editOriginal.clear();
    emit closed();
}

void DataSet::shelve()
{
    const bool ownValuesOnly =
        !onCalcFields && std::all_of(m_fields.cbegin(), m_fields.cend(), [](const auto& field) {
            return field->def().use == FieldKindOfUse::Data;
        });
    // Only a browsing set of plain data fields, with a cursor that keeps rows, is shelved; close
    // discards anything else.
    if (m_state != State::Browse || !ownValuesOnly || !m_cursor || m_cursor->keptRows() == 0)
        return;
    m_shelved.cursor = std::move(m_cursor);
    m_shelved.rows = std::move(m_rows);
    m_shelved.atEnd = m_atEnd;
    m_shelved.held = m_held;
    m_shelved.locateIndex = std::move(m_locateIndex);
}

bool DataSet::takeShelved(const Cursor& cursor)
{
    // A shelf five fields wide is refused once the fields number six, and so is a cursor keeping a
    // different row count.
    if (!m_shelved.cursor || cursor.keptRows() != m_shelved.cursor->keptRows() ||
        m_shelved.rows.width() != int(m_fields.size()))
        return false;
    // The kept cursor stands where the kept rows end, as a new one would after fetching them.
    m_cursor = std::move(m_shelved.cursor);
    m_rows = std::move(m_shelved.rows);
    m_atEnd = m_shelved.atEnd;
    m_held = m_shelved.held;
    m_locateIndex = std::move(m_shelved.locateIndex);
    return true;
}

void DataSet::fetchMore(int count)
{
    if (allFetched() || count <= 0)
        return;
    // The new rows run from firstNew, and rowsFetched reports them as an inclusive range: three
    // rows after ten give (10, 12).
    const int firstNew = fetchedCount();
    QVariantList cursorRow;
    for (int i = 0; i < count; ++i) {
        if (!m_cursor->next(cursorRow)) {
            m_atEnd = true;
            break;
        }
        fetchRow(cursorRow);
    }
    // A fetch may move the rows' storage.
    m_active = currentRow();
    if (fetchedCount() > firstNew)
        emit rowsFetched(firstNew, fetchedCount() - 1);
}

void DataSet::fetchAll()
{
    // Fetches in steps of 4096, and each step that gets rows emits its own rowsFetched.
    while (!allFetched())
        fetchMore(4096);
}

void DataSet::fetchRow(QVariantList& cursorRow)
{
    QVariant* row = m_rows.append();
    for (size_t f = 0; f < m_fields.size(); ++f) {
        const int column = m_columnOfField[int(f)];
        // The cursor fills its row afresh each time: its values can be taken.
        if (column >= 0 && column < cursorRow.size())
            row[f] = std::move(cursorRow[column]);
    }
    // m_active points at the new row while lookups and onCalcFields run, so field reads and
    // calculated writes land on it.
    m_active = row;
    try {
        for (const auto& field : m_fields) {
            if (field->def().use == FieldKindOfUse::Lookup)
                row[field->index()] = lookupValue(field->def());
        }
        if (onCalcFields) {
            m_calculating = true;
            onCalcFields(*this);
            m_calculating = false;
        }
    } catch (...) {
        // A row whose lookup or calculation throws is removed, so no half-filled row stays in the
        // set.
        m_calculating = false;
        m_rows.removeLast();
        m_active = currentRow();
        throw;
    }
    m_active = currentRow();
}

QVariant DataSet::lookupValue(const FieldDef& def)
{
    DataSet* source = def.lookupDataSet;
    if (!source || !source->active())
        return QVariant();
    // keyFields names a field of this set, and lookupKeyFields names a field of the source.
    const Field* key = findField(def.keyFields);
    if (!key)
        return QVariant();
    const int row = source->locateFirst(def.lookupKeyFields, m_active[key->index()]);
    if (row < 0)
        return QVariant();
    const QVariant value =
        source->rowValue(row, source->fieldByName(def.lookupResultField).index());
    // The result takes the lookup field's type (a SUM may come back as an integer).
    if (!value.isNull() && fieldKind(def.type) == FieldKind::FloatOrCurrency)
        return value.toDouble();
    return value;
}

int DataSet::locateFirst(const QString& keyField, const QVariant& key)
{
    // A null key never matches, so it gives -1 without building an index.
    if (!active() || key.isNull())
        return -1;
    auto it = m_locateIndex.find(keyField.toUpper());
    if (it == m_locateIndex.end()) {
        // Rows are in the data set's order, so the first row of each key gives the same answer
        // as a search from the first row.
        const int field = fieldByName(keyField).index();
        // For held rows, firstRowWith may answer at once; otherwise an index over the held values
        // is built and asked.
        if (m_held) {
            const int column = m_columnOfField[field];
            if (const auto row = m_held->firstRowWith(column, key))
                return int(*row);
            it = m_locateIndex.insert(
                keyField.toUpper(), FirstRowIndex(fetchedCount(), [&](int row) -> const QVariant& {
                    return m_held->heldValue(row, column);
                }));
        } else {
            // The index must cover every row, so all rows are fetched before it is built.
            fetchAll();
            it = m_locateIndex.insert(keyField.toUpper(), FirstRowIndex(m_rows, field));
        }
    }
    return it->find(key);
}

void DataSet::setRecNo(int row)
{
    if (!active() || m_state == State::Edit)
        return;
    // Asking past the fetched rows fetches just enough: with 10 fetched, row 14 fetches 5 more.
    if (row >= fetchedCount())
        fetchMore(row - fetchedCount() + 1);
    if (isEmpty())
        return;
    // A row still past the end is clamped to the last row, and a negative row goes to 0.
    row = qBound(0, row, fetchedCount() - 1);
    if (row == m_current)
        return;
    m_current = row;
    m_active = currentRow();
    emit currentRowChanged(row);
}

QVariant DataSet::rowValue(int row, int field) const
{
    if (row < 0 || row >= fetchedCount() || field < 0 || field >= int(m_fields.size()))
        return QVariant();
    if (m_held)
        return m_held->heldValue(row, m_columnOfField[field]);
    return m_rows.row(row)[field];
}

QVariant DataSet::activeValue(int field) const
{
    if (!m_active || field < 0 || field >= m_rows.width())
        return QVariant();
    return m_active[field];
}

void DataSet::setActiveValue(int field, const QVariant& value)
{
    const bool calculated = m_fields[size_t(field)]->def().use == FieldKindOfUse::Calculated;
    // Outside Edit, only calculated fields may be written, and only while onCalcFields runs.
    if (!(m_calculating && calculated) && m_state != State::Edit)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    if (!m_active)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    m_active[field] = value;
}

void DataSet::edit()
{
    if (m_state == State::Edit)
        return;
    if (!active())
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (updateTable().isEmpty())
        fail(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_current < 0)
        fail(QStringLiteral("Cannot modify an empty dataset"));
    // Held rows are copied first, so the edit changes the data set's own storage.
    copyHeldRows();
    const QVariant* row = currentRow();
    m_editOriginal = QVariantList(row, row + m_rows.width());
    m_state = State::Edit;
}

void DataSet::cancel()
{
    if (m_state != State::Edit)
        return;
    // The values saved by edit are written back over the current row.
    std::copy(m_editOriginal.cbegin(), m_editOriginal.cend(), currentRow());
    m_editOriginal.clear();
    m_state = State::Browse;
    emit rowUpdated(m_current);
}

void DataSet::post()
{
    if (m_state != State::Edit)
        fail(QStringLiteral("Dataset not in edit or insert mode"));
    RecordUpdate update;
    update.table = updateTable();
    QList<int> dataFields;
    for (const auto& field : m_fields) {
        if (field->def().use != FieldKindOfUse::Data)
            continue;
        dataFields << field->index();
        const Column& column = m_columns[m_columnOfField[field->index()]];
        update.columns << Column{column.name, column.type, column.size};
        update.original << m_editOriginal[field->index()];
    }
    // One write per changed field; each names the row as it stands after the previous one. A
    // refused write leaves the row in editing with its new values.
    const QVariant* row = currentRow();
    for (int i = 0; i < dataFields.size(); ++i) {
        const QVariant& now = row[dataFields[i]];
        // A field is skipped only when its value equals the original and the two agree on being
        // null.
        if (now == update.original[i] && now.isNull() == update.original[i].isNull())
            continue;
        // update.field indexes the update's own column list, not the data set's fields.
        update.field = i;
        update.value = now;
        m_database.connection().updateRecord(update);
        update.original[i] = now;
        // Written: a post tried again after a later field was refused starts from here.
        m_editOriginal[dataFields[i]] = now;
    }
    m_editOriginal.clear();
    m_locateIndex.clear(); // built from the values before
    m_state = State::Browse;
    emit rowUpdated(m_current);
}

} // namespace tfx
