/*
 * Maps a file shared and writable so a test can change its bytes in two steps. `start` runs the
 * first writer on the calling thread and takes the file's status-change time as the start.
 * `finishAfter` runs the rest on a jthread after a delay and records the wall-clock time once it
 * is done, and `outlastedAMoment` compares the two. If opening or mapping fails, m_bytes stays
 * null, and `isMapped` reports that.
 */
#include "ParadoxMappedWrite.h"

#include <QFile>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tfx::paradox::test {

MappedWrite::MappedWrite(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    struct stat file;
    // If open or fstat fails, m_size and m_bytes keep their defaults, so nothing is mapped and the
    // destructor only closes a valid descriptor.
    if (m_fd < 0 || ::fstat(m_fd, &file) != 0)
        return;
    m_size = size_t(file.st_size);
    void* mapped = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (mapped != MAP_FAILED)
        m_bytes = static_cast<volatile uchar*>(mapped);
}

MappedWrite::~MappedWrite()
{
    // The thread is joined before unmapping, so `rest` never writes into a mapping that is already
    // gone.
    wait();
    if (m_bytes)
        ::munmap(const_cast<uchar*>(m_bytes), m_size);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool MappedWrite::start(const std::function<void(volatile uchar*)>& first)
{
    first(m_bytes);
    struct stat started;
    if (::fstat(m_fd, &started) != 0)
        return false;
    // st_ctim is turned into nanoseconds since the epoch, the same scale as the CLOCK_REALTIME
    // reading in finishAfter, so the two can be subtracted.
    m_startedNs = qint64(started.st_ctim.tv_sec) * 1000000000 + started.st_ctim.tv_nsec;
    return true;
}

void MappedWrite::finishAfter(int ms, std::function<void(volatile uchar*)> rest)
{
    m_rest = std::jthread([this, ms, rest = std::move(rest)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        rest(m_bytes);
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        // The atomic store makes this time visible to outlastedAMoment once the thread has been
        // joined or has finished.
        m_doneNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    });
}

void MappedWrite::wait()
{
    if (m_rest.joinable())
        m_rest.join();
}

} // namespace tfx::paradox::test
