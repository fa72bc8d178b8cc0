#include "SharedReadFile.h"

#include "Exception.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tfx {

// POSIX has no share modes: a shared advisory lock stands in for "deny writers", so a
// cooperating writer that holds a write lock makes the file fail to open, as a locked file does.
SharedReadFile::SharedReadFile(const QString& path) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        fail();
    m_descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_descriptor < 0)
        fail();
    struct stat status
    {
    };
    if (::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        fail();
    struct flock lock
    {
    };
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    const int command = F_OFD_SETLK;
#else
    const int command = F_SETLK;
#endif
    if (::fcntl(m_descriptor, command, &lock) != 0 && errno != EINVAL && errno != ENOLCK)
        fail();
    m_size = status.st_size;
}

SharedReadFile::~SharedReadFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QByteArray SharedReadFile::readAll()
{
    QByteArray bytes;
    bytes.resize(qsizetype(m_size));
    qint64 done = 0;
    while (done < m_size) {
        const ssize_t got = ::read(m_descriptor, bytes.data() + done, size_t(m_size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail();
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(qsizetype(done));
    return bytes;
}

void SharedReadFile::fail()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    throw EFOpenError(QStringLiteral("Cannot open file %1").arg(m_path));
}

} // namespace tfx
