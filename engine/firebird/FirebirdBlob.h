#pragma once

#include "FirebirdTransaction.h"

#include <QByteArray>

namespace tfx::firebird {

// The contents of blobs, read whole and written whole, within a transaction.
QByteArray readBlob(FirebirdTransaction& transaction, ISC_QUAD id);
ISC_QUAD writeBlob(FirebirdTransaction& transaction, const QByteArray& contents);

} // namespace tfx::firebird
