#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace tfx::paradox {

// What identifies one state of a file: a different value means the file may have changed.
struct FileStamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileStamp&) const = default;
};

// Waits, a clock tick at most, until the system's clock for file times has moved past the last
// change of a file stamped `stamp`. File times advance by that clock's ticks, not with every
// write: a write in the same tick as the last leaves the stamp as it was. From then on every
// write moves the change time, so a stamp found unchanged after a read means a file unchanged
// during it. A change time far ahead of this machine's clock (a file server's) is not waited for.
void awaitNextStampTick(const FileStamp& stamp);
// Whether the file changed a moment ago (or its change time lies ahead of this machine's clock).
// The time stamps move when a write starts: a long write may still be under way, unseen by
// them. What looks damaged in such a file may be another program's write half done, and what
// was read from it is checked against a second reading.
bool changedLately(const FileStamp& stamp);

// The operating-system seam of the driver: one open table file, read and written at offsets,
// with exclusive locks on byte ranges for the in-place write (open-file-description locks on
// POSIX, LockFileEx on Windows). Errors are reported as results, never thrown.
class TableFile
{
public:
    enum class Access
    {
        Read,
        ReadWrite
    };
    enum class OpenError
    {
        None,
        NotFound,
        AccessDenied,
        NotRegularFile, // a FIFO, device, socket or folder: never read
        Other
    };
    enum class LockResult
    {
        Locked,
        Busy,
        Failed
    };

    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    static std::unique_ptr<TableFile> open(const QString& path, Access access, OpenError* error);
    // The stamp of the file at `path` without opening it, or nullopt when it cannot be reached.
    static std::optional<FileStamp> stampOf(const QString& path);

    std::optional<FileStamp> stamp() const;
    // Reads exactly `length` bytes at `offset`; false on any error or short read.
    bool readAt(qint64 offset, void* buffer, qint64 length) const;
    // The whole file, read with as few calls as the system allows.
    std::optional<QByteArray> readAll() const;
    // Tells the system the whole file is about to be read, so that it reads what is not in
    // memory yet ahead, while the blocks read before are decoded.
    void willReadWhole() const;
    // Marked read-only for everyone (no write permission bit, the read-only attribute on
    // Windows), which even a privileged user must respect.
    bool isMarkedReadOnly() const;
    bool writeAt(qint64 offset, const void* data, qint64 length);
    bool flush();
    // An exclusive advisory lock on `length` bytes at `offset`, without waiting; released when
    // the file is closed. It conflicts with every other holder, in this process or another.
    LockResult tryLock(qint64 offset, qint64 length);

private:
    explicit TableFile(int handle) : m_handle(handle) {}
    int m_handle;
};

} // namespace tfx::paradox
