#pragma once

#include <QStringList>

namespace tfx::bench {

// Drops files from the operating system's page cache, so that the next read comes from the disk
// (a no-op where the system offers no way to ask). Each file is read whole first: on a virtual
// machine the host keeps a cache of its own, and what it happened to hold would otherwise decide
// the figure; read just before, the files are alike in it for every measurement.
void dropFromPageCache(const QStringList& files);

} // namespace tfx::bench
