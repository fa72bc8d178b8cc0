#pragma once

#include "Cursor.h"
#include "FirebirdStatement.h"

#include <memory>

namespace tfx::firebird {

// The rows of one statement, fetched as asked for, in a read-only transaction of its own that
// ends with the last row.
class FirebirdCursor : public Cursor
{
public:
    FirebirdCursor(const std::shared_ptr<FirebirdAttachment>& attachment, const QString& sql);
    ~FirebirdCursor() override;

    const QList<Column>& columns() const override { return m_columns; }
    bool next(QVariantList& row) override;

private:
    void readRow(QVariantList& row);
    void finish();

    std::unique_ptr<FirebirdTransaction> m_transaction;
    std::unique_ptr<FirebirdStatement> m_statement;
    QList<Column> m_columns;
    bool m_rowPending = false;
};

} // namespace tfx::firebird
