#pragma once

#include "ServerSql.h"

namespace tfx::firebird {

// Names in statements we build: bare where the server reads them back as meant, quoted
// otherwise. Dialect 1 has no quoted names, so there they always go bare.
QString programName(const QString& name, unsigned short dialect);  // as the program wrote it
QString reportedName(const QString& name, unsigned short dialect); // as the server named it

// Both, for the statements built in common with the other servers.
SqlNaming naming(unsigned short dialect);

} // namespace tfx::firebird
