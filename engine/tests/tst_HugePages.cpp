// The heap readied for the tables of a first read hands out memory the kernel was asked to back
// with huge pages, arrays too small to be advised one by one as well as large ones.
#include "HugePages.h"
#include "MemoryReuse.h"

#include <QFile>
#include <QtTest>
#include <vector>

using namespace tfx;

namespace {

// The flags of the mapping that holds `address` (the VmFlags line of /proc/self/smaps).
QByteArray flagsOfMappingAt(const void* address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<quintptr>(address);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash) { // "begin-end perms offset device inode path"
            const quintptr begin = line.left(dash).toULongLong(nullptr, 16);
            const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
            inside = begin <= at && at < end;
        } else if (inside && line.startsWith("VmFlags:")) {
            return line;
        }
    }
    return {};
}

} // namespace

class TestHugePages : public QObject
{
    Q_OBJECT

private slots:
    void heapReadiedForLargeData();
};

void TestHugePages::heapReadiedForLargeData()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer allocates outside the heap");
#endif
    if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        QSKIP("the kernel has no transparent huge pages");
    keepFreedMemoryForReuse();
    readyHeapForLargeData(size_t(64) << 20);
    // Columns of a table and of a smaller one: 4 MiB and 256 KiB. The first 2 MiB of the room
    // are not a whole stretch of it; the arrays after the first large one lie past them.
    std::vector<std::vector<quint32>> arrays;
    for (int i = 0; i < 16; ++i)
        arrays.emplace_back(size_t(i % 2 == 0 ? 1 << 20 : 1 << 16), quint32(i));
    for (size_t i = 1; i < arrays.size(); ++i) {
        const QByteArray flags = flagsOfMappingAt(arrays[i].data());
        QVERIFY2(flags.split(' ').contains("hg"),
                 qPrintable(QStringLiteral("array %1: %2").arg(i).arg(QString::fromLatin1(flags))));
    }
}

QTEST_APPLESS_MAIN(TestHugePages)
#include "tst_HugePages.moc"
