#pragma once

#include "Cursor.h"
#include "EDBEngineError.h"
#include "OdbcValues.h"

#include <memory>
#include <optional>

namespace tfx::odbc {

// The rows of one statement, fetched as asked for. When another statement is about to run on
// the same link, the rows not yet fetched are read into memory and the statement is closed.
class OdbcCursor : public Cursor
{
public:
    OdbcCursor(const std::shared_ptr<OdbcLink>& link, const QString& sql);
    ~OdbcCursor() override;

    const QList<Column>& columns() const override { return m_columns; }
    bool next(QVariantList& row) override;

    void bufferRemainingRows();

private:
    bool fetchRow(QVariantList& row);
    void finish();

    std::shared_ptr<OdbcLink> m_link;
    std::unique_ptr<OdbcStatement> m_statement;
    QList<OdbcColumn> m_described;
    QList<Column> m_columns;
    QList<QVariantList> m_buffered;
    std::optional<EDBEngineError> m_bufferingError; // raised once the buffered rows are read
};

} // namespace tfx::odbc
