#pragma once

#include <QByteArray>
#include <QString>

namespace tfx {

// A file opened for reading while others may read it but not write it. The share mode is the
// operating system's business, so each platform has its own implementation file.
class SharedReadFile
{
public:
    // Raises EFOpenError ("Cannot open file %s", the path as passed) when the file is missing,
    // locked against reading, not a plain file, or not accessible.
    explicit SharedReadFile(const QString& path);
    ~SharedReadFile();
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;

    qint64 size() const { return m_size; }
    // Reads the whole file; a read failure raises EFOpenError too.
    QByteArray readAll();

private:
    // Closes what was opened and raises EFOpenError.
    [[noreturn]] void fail();

    QString m_path;
    qint64 m_size = 0;
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_descriptor = -1;
#endif
};

} // namespace tfx
