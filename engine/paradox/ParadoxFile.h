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

// The operating-system seam of the driver: one open table file, read and written at offsets,
// with an exclusive lock for the in-place write. Errors are reported as results, never thrown.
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
    // Marked read-only for everyone (no write permission bit, the read-only attribute on
    // Windows), which even a privileged user must respect.
    bool isMarkedReadOnly() const;
    bool writeAt(qint64 offset, const void* data, qint64 length);
    bool flush();
    // An exclusive advisory lock on the whole file, released when the file is closed.
    LockResult tryLockExclusive();

private:
    explicit TableFile(int handle) : m_handle(handle) {}
    int m_handle;
};

} // namespace tfx::paradox
