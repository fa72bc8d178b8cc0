#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

namespace tfx::bench {

// From Enter to the first screen of one search, in one process: the first time, with the
// catalogue's files dropped from the page cache and nothing read yet (cold); the same text
// again (warm); other texts once the tables are read (new text, -1 when there are none); and the
// first text again right after another program wrote the product table (changed), right after
// it rewrote a quantity in the stock table in place (sold), and right after it added a sale of
// the first product shown to the stock table as a new movement (appended).
struct ScreenTimes
{
    double coldMs = 0;
    double warmMs = 0;
    double newTextMs = -1;
    double changedMs = 0;
    double soldMs = 0;
    double appendedMs = 0;
    double peakMiB = 0; // of the whole process

    // Enter with a text; returns what the screen shows, in characters.
    using Enter = std::function<qint64(const QString& text)>;
    // A sale recorded by another program, and the screen's view of it.
    struct Sale
    {
        std::function<QString()> firstCode; // of the first product shown
        // The stock shown for a product on the screen (none when the cell is empty).
        std::function<std::optional<double>(const QString& code)> shownStock;
        // Adds a movement of `quantity` of the product to the tables the screen reads.
        std::function<void(const QString& code, double quantity)> append;
    };

    // texts[0] is the text typed first and again; the others are new texts. `files` are those
    // the screen reads, dropped from the page cache before the first Enter; `folder` holds the
    // tables another program changes. Raises tfx::Exception when the screen does not show an
    // appended sale's quantity.
    static ScreenTimes measure(const Enter& enter, const QStringList& texts,
                               const QStringList& files, const QString& folder, const Sale& sale);
    // The first Enter alone, as measure() times it.
    static double first(const Enter& enter, const QString& text, const QStringList& files);

    // One line passed from the measuring process to the one that prints.
    QByteArray toLine() const;
    static ScreenTimes fromLine(const QByteArray& line);
};

} // namespace tfx::bench
