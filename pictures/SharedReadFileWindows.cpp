/*
 * Opens the file with CreateFileW, allowing read sharing only, records its size at open, and reads
 * it whole in chunks. fail closes the handle and clears it before throwing, so the destructor
 * never closes it a second time.
 */
#include "SharedReadFile.h"

#include "Exception.h"

#include <windows.h>

namespace tfx {

// Opened with FILE_SHARE_READ only: other readers are let in, writers are kept out, and a file
// another program holds open for writing fails to open.
SharedReadFile::SharedReadFile(const QString& path) : m_path(path)
{
    // The path is passed as UTF-16 wide characters, so names outside the ANSI code page also open.
    HANDLE handle =
        ::CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ, FILE_SHARE_READ,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        fail();
    m_handle = handle;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size))
        fail();
    m_size = size.QuadPart;
}

SharedReadFile::~SharedReadFile()
{
    if (m_handle)
        ::CloseHandle(static_cast<HANDLE>(m_handle));
}

QByteArray SharedReadFile::readAll()
{
    QByteArray bytes;
    bytes.resize(qsizetype(m_size));
    qint64 done = 0;
    while (done < m_size) {
        // ReadFile takes a 32-bit count, so each read asks for at most 1 GiB; a 3 GiB file would
        // need three reads.
        const qint64 chunk = qMin<qint64>(m_size - done, 1 << 30);
        DWORD got = 0;
        if (!::ReadFile(static_cast<HANDLE>(m_handle), bytes.data() + done, DWORD(chunk), &got,
                        nullptr))
            fail();
        // If the file ends before m_size bytes because it shrank, the loop stops here and the
        // buffer is truncated to what was read.
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

void SharedReadFile::fail()
{
    if (m_handle)
        ::CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
    throw EFOpenError(QStringLiteral("Cannot open file %1").arg(m_path));
}

} // namespace tfx
