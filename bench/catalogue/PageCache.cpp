#include "PageCache.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace tfx::bench {

void evictFromPageCache(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        const int fd = ::open(QFile::encodeName(dir.filePath(name)).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

} // namespace tfx::bench
