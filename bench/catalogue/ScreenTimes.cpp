/*
 * Times one screen under different conditions and reduces each series to its median. measure runs
 * in a fixed order. It drops the page cache and makes the first Enter, repeats the first text, and
 * tries the other texts. Next it edits Cad_Produtos and then Estoque, with one Enter after each
 * edit, then checks appended sales and finally reads the process's peak memory. Every timed Enter
 * must show at least one character, or an Exception stops the run. toLine and fromLine carry the
 * seven figures as numbers separated by spaces.
 */
#include "ScreenTimes.h"

#include "Exception.h"
#include "PageCache.h"
#include "TableEdit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>

namespace tfx::bench {

namespace {

constexpr int WarmRounds = 15;
constexpr int ChangedRounds = 9;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle value. An empty list gives -1, which is how
    // newTextMs becomes -1 when there is only one text.
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

double timed(const ScreenTimes::Enter& enter, const QString& text)
{
    QElapsedTimer timer;
    timer.start();
    // A count of zero or less means the screen showed nothing. The count also keeps the work from
    // being optimised away.
    if (enter(text) <= 0)
        throw Exception(QStringLiteral("'%1' showed nothing").arg(text));
    return timer.nsecsElapsed() / 1e6;
}

// The high-water mark of this process's own memory. Not getrusage's ru_maxrss: Linux carries
// that over from the parent through fork and exec, so a parent that had just written a large
// catalogue would lend its peak to every measurement.
double processPeakMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Where /proc cannot be read, the peak is reported as 0.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0; // kB
    }
    return 0;
}

// Each round sells one piece of the first product shown; the screen must show one less.
QList<double> appendedSales(const ScreenTimes::Enter& enter, const QString& text,
                            const ScreenTimes::Sale& sale, int rounds)
{
    // A first, untimed Enter fills the screen, so that firstCode and shownStock refer to it.
    timed(enter, text);
    const QString code = sale.firstCode();
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        // A product with no stock cell counts as 0, so after a sale it must show -1.
        const double before = sale.shownStock(code).value_or(0);
        sale.append(code, -1);
        times << timed(enter, text);
        const std::optional<double> after = sale.shownStock(code);
        // The comparison allows a tolerance of 1e-6 for floating-point error.
        if (!after || qAbs(*after - (before - 1)) > 1e-6)
            throw Exception(QStringLiteral("After a sale of one piece of %1 the screen showed a "
                                           "stock of %2 instead of %3")
                                .arg(code, after ? QString::number(*after) : QStringLiteral("none"),
                                     QString::number(before - 1)));
    }
    return times;
}

} // namespace

double ScreenTimes::first(const Enter& enter, const QString& text, const QStringList& files)
{
    dropFromPageCache(files);
    return timed(enter, text);
}

ScreenTimes ScreenTimes::measure(const Enter& enter, const QStringList& texts,
                                 const QStringList& files, const QString& folder, const Sale& sale)
{
    ScreenTimes t;
    // The cold Enter must come first, before anything else has read the files.
    t.coldMs = first(enter, texts[0], files);
    QList<double> warm, fresh, changed, sold;
    for (int i = 0; i < WarmRounds; ++i)
        warm << timed(enter, texts[0]);
    for (const QString& text : texts.mid(1))
        fresh << timed(enter, text);
    const QDir tables(folder);
    for (int i = 0; i < ChangedRounds; ++i) {
        // Each round passes its index i to editOneRecord.
        editOneRecord(tables.filePath(QStringLiteral("Cad_Produtos.DB")),
                      QStringLiteral("Preco_Tabela"), i);
        changed << timed(enter, texts[0]);
    }
    for (int i = 0; i < ChangedRounds; ++i) {
        editOneRecord(tables.filePath(QStringLiteral("Estoque.DB")), QStringLiteral("Quantidade"),
                      i);
        sold << timed(enter, texts[0]);
    }
    t.warmMs = median(warm);
    t.newTextMs = median(fresh);
    t.changedMs = median(changed);
    t.soldMs = median(sold);
    // Appended sales run last, and the check inside throws if the screen misses a sale.
    t.appendedMs = median(appendedSales(enter, texts[0], sale, ChangedRounds));
    // Being read after every phase, the peak covers the whole measurement.
    t.peakMiB = processPeakMiB();
    return t;
}

QByteArray ScreenTimes::toLine() const
{
    return QByteArray::number(coldMs) + ' ' + QByteArray::number(warmMs) + ' ' +
           QByteArray::number(newTextMs) + ' ' + QByteArray::number(changedMs) + ' ' +
           QByteArray::number(soldMs) + ' ' + QByteArray::number(appendedMs) + ' ' +
           QByteArray::number(peakMiB);
}

ScreenTimes ScreenTimes::fromLine(const QByteArray& line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    // The line must hold exactly the seven fields, in toLine's order.
    if (parts.size() != 7)
        throw Exception(QStringLiteral("Unreadable figures: %1").arg(QString::fromUtf8(line)));
    ScreenTimes t;
    t.coldMs = parts[0].toDouble();
    t.warmMs = parts[1].toDouble();
    t.newTextMs = parts[2].toDouble();
    t.changedMs = parts[3].toDouble();
    t.soldMs = parts[4].toDouble();
    t.appendedMs = parts[5].toDouble();
    t.peakMiB = parts[6].toDouble();
    return t;
}

} // namespace tfx::bench
