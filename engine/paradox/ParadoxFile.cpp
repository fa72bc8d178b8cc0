#include "ParadoxFile.h"

#include <QFile>

#ifdef Q_OS_WIN
#error "TableFile needs its Windows implementation (CreateFileW, ReadFile, LockFileEx)"
#else
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tfx::paradox {

namespace {

FileStamp stampFromStat(const struct stat& st)
{
    FileStamp s;
    s.size = st.st_size;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    return s;
}

qint64 clockNs(clockid_t clock)
{
    struct timespec now;
    ::clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A file time this far ahead of our clock comes from another machine's clock (a file server
// whose clock is ahead of ours), not from a tick of our own: it tells nothing of when the file
// changed.
constexpr qint64 farAhead = 100000000; // 100 ms

} // namespace

void awaitNextStampTick(const FileStamp& stamp)
{
    for (int waited = 0; waited < 50; ++waited) {
        // File times come from the coarse clock (or a finer one, never behind it).
        if (clockNs(CLOCK_REALTIME_COARSE) > stamp.changedNs ||
            stamp.changedNs - clockNs(CLOCK_REALTIME) > farAhead)
            return;
        const struct timespec pause = {0, 500000};
        ::nanosleep(&pause, nullptr);
    }
}

bool changedLately(const FileStamp& stamp)
{
    // Longer than one write of a whole table takes: its time stamps move when it starts.
    constexpr qint64 moment = 20000000; // 20 ms
    const qint64 since = clockNs(CLOCK_REALTIME) - stamp.changedNs;
    // A time far ahead of ours cannot say it; the stamps compared before and after a read still
    // tell a write that went on meanwhile.
    return since < moment && since > -farAhead;
}

TableFile::~TableFile()
{
    ::close(m_handle);
}

std::unique_ptr<TableFile> TableFile::open(const QString& path, Access access, OpenError* error)
{
    const QByteArray native = QFile::encodeName(path);
    // Opened without waiting: a FIFO or a device named as a table (or linked to) would otherwise
    // block here, or feed us without end. Only a regular file is kept.
    const int flags =
        (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        if (error) {
            *error = errno == ENOENT || errno == ENOTDIR                   ? OpenError::NotFound
                     : errno == EACCES || errno == EROFS || errno == EPERM ? OpenError::AccessDenied
                                                                           : OpenError::Other;
        }
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = OpenError::NotRegularFile;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (error)
        *error = OpenError::None;
    return std::unique_ptr<TableFile>(new TableFile(fd));
}

std::optional<FileStamp> TableFile::stampOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return stampFromStat(st);
}

std::optional<FileStamp> TableFile::stamp() const
{
    struct stat st;
    if (::fstat(m_handle, &st) != 0)
        return std::nullopt;
    return stampFromStat(st);
}

bool TableFile::readAt(qint64 offset, void* buffer, qint64 length) const
{
    auto* p = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t n = ::pread(m_handle, p, size_t(length), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += n;
        length -= n;
    }
    return true;
}

void TableFile::willReadWhole() const
{
    ::posix_fadvise(m_handle, 0, 0, POSIX_FADV_WILLNEED);
}

std::optional<QByteArray> TableFile::readAll() const
{
    const auto s = stamp();
    if (!s || s->size < 0)
        return std::nullopt;
    QByteArray data(qsizetype(s->size), Qt::Uninitialized);
    if (!readAt(0, data.data(), s->size))
        return std::nullopt;
    return data;
}

bool TableFile::isMarkedReadOnly() const
{
    struct stat st;
    return ::fstat(m_handle, &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool TableFile::writeAt(qint64 offset, const void* data, qint64 length)
{
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = ::pwrite(m_handle, p, size_t(length), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += n;
        length -= n;
    }
    return true;
}

bool TableFile::flush()
{
    return ::fsync(m_handle) == 0;
}

TableFile::LockResult TableFile::tryLock(qint64 offset, qint64 length)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(offset);
    lock.l_len = off_t(length);
#ifdef F_OFD_SETLK
    // Locks of the open file itself: they conflict with every other holder, in this process
    // or another, and are not dropped when some other descriptor of the file closes.
    if (::fcntl(m_handle, F_OFD_SETLK, &lock) == 0)
        return LockResult::Locked;
    if (errno != EINVAL)
        return errno == EACCES || errno == EAGAIN ? LockResult::Busy : LockResult::Failed;
#endif
    if (::fcntl(m_handle, F_SETLK, &lock) == 0)
        return LockResult::Locked;
    return errno == EACCES || errno == EAGAIN ? LockResult::Busy : LockResult::Failed;
}

} // namespace tfx::paradox
