/*
 * Reads INI text and looks up single values. load turns a path into bytes, with separate Windows
 * and POSIX paths that both refuse non-regular or oversized files by yielding no lines. fromBytes
 * decodes the bytes as Windows-1252 and splits them into lines. readString then scans those lines
 * on each call, tracking whether it is inside the first section of the wanted name.
 */
#include "IniFile.h"

#include "Windows1252.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tfx {

namespace {

// Blanks the profile-string service drops around names and values.
QString trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only spaces and tabs count as blanks here.
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString unquoted(const QString& value)
{
    // A lone quote character is at least two characters short of a pair, so it is returned as it
    // stands.
    if (value.size() >= 2) {
        const QChar first = value.front();
        // "'abc'" becomes abc, while "\"abc'" is kept because its quotes differ.
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniFile IniFile::load(const QString& path)
{
#ifdef Q_OS_WIN
    QFile file(path);
    // The size is checked before reading, and the read is also capped at MaxFileSize.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return IniFile();
    return fromBytes(file.read(MaxFileSize));
#else
    // Opened without waiting and kept only when it is a regular file: a FIFO would block the
    // start-up, a device such as /dev/zero would never end.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return IniFile();
    struct stat st;
    QByteArray bytes;
    // fstat runs on the descriptor already opened, so the checks apply to the file that is
    // actually read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxFileSize) {
        // One byte more than allowed tells a file that grew meanwhile.
        bytes.resize(MaxFileSize + 1);
        qsizetype done = 0;
        while (done < bytes.size()) {
            // The loop retries when a signal interrupts the read, and stops at end of file or on
            // any other error.
            const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        // A file that grew past the limit while being read gives no bytes at all, so every key
        // falls back to its default.
        bytes.truncate(done > MaxFileSize ? 0 : done);
    }
    ::close(fd);
    return fromBytes(bytes);
#endif
}

IniFile IniFile::fromBytes(const QByteArray& bytes)
{
    IniFile ini;
    const QString text = fromWindows1252(bytes);
    // Splitting on '\n' and then dropping a trailing '\r' handles both CRLF and LF line endings.
    for (const QString& line : text.split(QLatin1Char('\n')))
        ini.m_lines << (line.endsWith(u'\r') ? line.chopped(1) : line);
    return ini;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const
{
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString& rawLine : m_lines) {
        const QString line = trimmedBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            // Only the first section of a given name counts: the next header after it ends the
            // search.
            if (sectionSeen)
                break; // only the first section of that name counts
            const qsizetype close = line.indexOf(u']');
            // For "[BDados]" the ']' is at index 7, giving mid(1, 6) = "BDados"; without a ']', -1
            // takes the rest of the line.
            const QString name =
                trimmedBlanks(QStringView(line).mid(1, close < 0 ? -1 : close - 1));
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            sectionSeen = inSection;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (trimmedBlanks(QStringView(line).left(eq)).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // Splitting at the first '=' keeps any later '=' in the value; "Tipo = 'MSSQL' " yields
        // MSSQL.
        return unquoted(trimmedBlanks(QStringView(line).mid(eq + 1))).left(MaxValueLength);
    }
    return defaultValue;
}

} // namespace tfx
