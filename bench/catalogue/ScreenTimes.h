#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>

namespace tfx::bench {

// From Enter to the first screen of one search, in one process: the first time, with the
// catalogue's files dropped from the page cache and nothing read yet (cold); the same text
// again (warm); other texts once the tables are read (new text, -1 when there are none); and the
// first text again right after another program wrote the product table (changed), and right
// after it wrote the stock table, as a sale does (sold).
struct ScreenTimes
{
    double coldMs = 0;
    double warmMs = 0;
    double newTextMs = -1;
    double changedMs = 0;
    double soldMs = 0;
    double peakMiB = 0; // of the whole process

    // Enter with a text; returns what the screen shows, in characters.
    using Enter = std::function<qint64(const QString& text)>;
    // texts[0] is the text typed first and again; the others are new texts.
    static ScreenTimes measure(const Enter& enter, const QStringList& texts, const QString& folder);

    // One line passed from the measuring process to the one that prints.
    QByteArray toLine() const;
    static ScreenTimes fromLine(const QByteArray& line);
};

} // namespace tfx::bench
