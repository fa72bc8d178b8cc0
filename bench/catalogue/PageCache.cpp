/*
 * For each file that opens, reads it whole in 1 MiB chunks, flushes its data and asks the kernel
 * to drop its cached pages from start to end; files that cannot be opened are skipped.
 */
#include "PageCache.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tfx::bench {

void dropFromPageCache(const QStringList& files)
{
    std::vector<char> buffer(1 << 20);
    for (const QString& path : files) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

} // namespace tfx::bench
