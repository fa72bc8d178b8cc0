#pragma once

#include "Cursor.h"
#include "ParadoxTableData.h"

#include <exception>
#include <memory>

struct sqlite3;

namespace tfx::paradox {

// What the SQLite module needs from the connection that owns it.
class VirtualTableHost
{
public:
    virtual ~VirtualTableHost() = default;
    // The file of the table registered as `entry` (the module's only argument).
    virtual QString entryPath(int entry) const = 0;
    // The table's data for the statement now running; may raise EDBEngineError.
    virtual std::shared_ptr<const TableData> entryData(int entry) = 0;
    // Fields a statement being prepared reads from the table: its data holds them from then on.
    virtual void addEntryFields(int entry, const FieldSet& fields) = 0;
    // Text fields it orders by or matches with LIKE, worked out ahead where the table is.
    virtual void addEntryTextWork(int entry, const TextWork& work) = 0;
    // An engine error raised inside a module callback, to be rethrown as it is once SQLite
    // reports the failure.
    virtual void setPendingError(std::exception_ptr error) = 0;
    // The table's fields differ from the columns it was declared with.
    virtual void setStructureChanged(int entry) = 0;
};

// The module name of Paradox tables: CREATE VIRTUAL TABLE t USING paradox(<entry>).
constexpr const char* moduleName = "paradox";

void registerParadoxModule(sqlite3* db, VirtualTableHost* host);

// The declared SQL type of a field; the result cursor reads the engine type back from it.
QString declaredType(const FieldInfo& field);
// The engine column for a declared type (Unknown when `declared` is not one of ours).
Column columnForDeclaredType(const QString& name, const QByteArray& declared, bool enableBcd);
// Whether two headers declare the same columns.
bool sameColumns(const TableHeader& a, const TableHeader& b);

} // namespace tfx::paradox
