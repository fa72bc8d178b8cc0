#pragma once

#include <QString>

namespace tfx::bench {

// Drops the files of a folder from the operating system's page cache, so that the next read
// comes from the disk as after a reboot (a no-op where the system offers no way to ask).
void evictFromPageCache(const QString& folder);

} // namespace tfx::bench
