#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <thread>

namespace tfx::paradox::test {

// Another program's write that goes on without moving the file's time stamps again: bytes
// written through a shared mapping of the file, into pages it has written once already. The
// stamps move as the first of them are written (`start`); the rest follows a while later on a
// thread of its own (`finishAfter`).
class MappedWrite
{
public:
    explicit MappedWrite(const QString& path);
    ~MappedWrite();
    MappedWrite(const MappedWrite&) = delete;
    MappedWrite& operator=(const MappedWrite&) = delete;

    bool isMapped() const { return m_bytes != nullptr; }
    // Writes the first bytes of the write, and notes when the file changed.
    bool start(const std::function<void(volatile uchar*)>& first);
    // Writes the rest `ms` after now, on a thread of its own, and notes when that was done.
    void finishAfter(int ms, std::function<void(volatile uchar*)> rest);
    // Waits for the rest to be written.
    void wait();
    // Whether the write went on for longer than a write that moves no stamp takes: longer
    // than the reader's moment of 20 ms, and outside what its check promises.
    bool outlastedAMoment() const { return m_doneNs - m_startedNs > 20000000; }

private:
    int m_fd = -1;
    size_t m_size = 0;
    volatile uchar* m_bytes = nullptr;
    qint64 m_startedNs = 0;
    std::atomic<qint64> m_doneNs{0};
    std::jthread m_rest;
};

} // namespace tfx::paradox::test
