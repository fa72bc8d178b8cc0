#pragma once

#include <QtGlobal>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tfx::paradox {

// Text comparison of the engine, on UTF-8: letters fold to their lower-case base letter
// ("Ç" and "ç" to "c"), so that LIKE ignores case and accents and sorting puts accented
// letters beside their base letters.

constexpr int foldTableSize = 0x250;
extern const std::array<char16_t, foldTableSize> foldTable;

char32_t foldCodePoint(char32_t c);

// Decodes the code point at `p` and advances past it; a malformed byte decodes on its own
// as U+DC00 + byte, so any input is walked in bounded steps.
char32_t nextCodePoint(const char*& p, const char* end);

// The folded UTF-8 text: comparing two folded texts byte-wise orders them by folded letters.
void appendFolded(std::string& out, std::string_view utf8);

// The collation of text columns: by folded letters, ties broken by the exact bytes, so that it
// is a total order whose equality is exact equality.
int compareText(std::string_view a, std::string_view b);

// A compiled LIKE pattern: % any run, _ any one character, the escape character (if any)
// makes the next character literal; letters match without regard to case and accents.
class LikePattern
{
public:
    LikePattern(std::string_view pattern, std::optional<char32_t> escape);
    bool matches(std::string_view text) const;
    // The same test on text already folded with appendFolded.
    bool matchesFolded(std::string_view folded) const;

private:
    // Literal runs of folded UTF-8 between % signs; consecutive pieces are separated by one _.
    struct Segment
    {
        std::vector<std::string> pieces;
        size_t characters = 0; // the number of characters the segment matches
        // For a segment of one piece: how far a search may move on past each last byte
        // (Horspool), worked out once for the many values a pattern is matched against.
        std::vector<quint16> skip;
    };
    static size_t findPiece(const Segment& s, std::string_view text, size_t from);
    bool segmentAt(const Segment& s, std::string_view text, size_t pos, size_t* end) const;
    bool findSegment(const Segment& s, std::string_view text, size_t from, size_t* start,
                     size_t* end) const;

    std::vector<Segment> m_segments;
    bool m_anchoredStart = true;
    bool m_anchoredEnd = true;
};

} // namespace tfx::paradox
