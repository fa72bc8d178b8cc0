/*
 * Folds UTF-8 text to lower-case base letters and compares or LIKE-matches on that folded form.
 * foldCodePoint folds one code point, by foldTable below foldTableSize and Qt's lower case above
 * it. nextCodePoint decodes any bytes, turning each malformed byte into U+DC00 + byte, which
 * foldCodePoint leaves as it is. LikePattern folds its literals the same way, so matchesFolded can
 * compare pattern bytes with text from appendFolded, which matches produces on the fly.
 * compareText folds both sides one character at a time without building folded strings.
 */
#include "ParadoxTextFold.h"

#include <QChar>
#include <cstring>

namespace tfx::paradox {

namespace {

// Encodes c as one to four UTF-8 bytes: a lead byte carrying the high bits, then 6-bit
// continuation bytes; for example U+00E9 gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Steps one character of folded text forward; folded text is always well-formed UTF-8.
size_t stepForward(std::string_view s, size_t pos)
{
    // Precondition pos < s.size(): moves past the lead byte, then past every continuation byte
    // (10xxxxxx).
    ++pos;
    while (pos < s.size() && (uchar(s[pos]) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

} // namespace

char32_t foldCodePoint(char32_t c)
{
    if (c < char32_t(foldTableSize))
        return foldTable[c];
    // These are how nextCodePoint marks a malformed byte; leaving them unfolded keeps each such
    // byte distinct.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    return QChar::toLower(c);
}

char32_t nextCodePoint(const char*& p, const char* end)
{
    const uchar b0 = uchar(*p);
    if (b0 < 0x80) {
        ++p;
        return b0;
    }
    // Checks the bound before reading, so a sequence cut short at `end` falls through to the
    // single-byte case.
    auto cont = [&](int i) { return p + i < end && (uchar(p[i]) & 0xC0) == 0x80; };
    // Lead bytes 0xC0 and 0xC1 are left out because they could only encode ASCII in overlong form.
    if (b0 >= 0xC2 && b0 < 0xE0 && cont(1)) {
        const char32_t c = ((b0 & 0x1F) << 6) | (uchar(p[1]) & 0x3F);
        p += 2;
        return c;
    }
    if (b0 >= 0xE0 && b0 < 0xF0 && cont(1) && cont(2)) {
        const char32_t c = ((b0 & 0x0F) << 12) | ((uchar(p[1]) & 0x3F) << 6) | (uchar(p[2]) & 0x3F);
        // Below 0x800 the form is overlong, and because b0 < 0xF0 the four-byte test fails too, so
        // the byte is taken on its own.
        if (c >= 0x800) {
            p += 3;
            return c;
        }
    }
    if (b0 >= 0xF0 && b0 < 0xF5 && cont(1) && cont(2) && cont(3)) {
        const char32_t c = ((b0 & 0x07) << 18) | ((uchar(p[1]) & 0x3F) << 12) |
                           ((uchar(p[2]) & 0x3F) << 6) | (uchar(p[3]) & 0x3F);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            p += 4;
            return c;
        }
    }
    // Consumes just one byte, so a lone 0xFF yields U+DCFF; b0 >= 0x80 here, so the result lies in
    // U+DC80..U+DCFF.
    ++p;
    return 0xDC00 + b0;
}

void appendFolded(std::string& out, std::string_view utf8)
{
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        // A run of ASCII, most of a description, folds byte for byte: its capitals to small
        // letters, written in place.
        const char* run = p;
        while (run < end && uchar(*run) < 0x80)
            ++run;
        if (run > p) {
            const size_t at = out.size();
            out.resize(at + size_t(run - p));
            char* to = out.data() + at;
            for (; p < run; ++p, ++to) {
                const uchar b = uchar(*p);
                *to = char(b + (uchar(b - 'A') < 26 ? 'a' - 'A' : 0));
            }
        }
        // Decodes, folds and re-encodes one non-ASCII character, so the folded text's length can
        // differ from the input's.
        if (p < end)
            appendUtf8(out, foldCodePoint(nextCodePoint(p, end)));
    }
}

int compareText(std::string_view a, std::string_view b)
{
    if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0)
        return 0; // the common case while grouping
    const char* pa = a.data();
    const char* ea = pa + a.size();
    const char* pb = b.data();
    const char* eb = pb + b.size();
    while (pa < ea && pb < eb) {
        const uchar ca = uchar(*pa), cb = uchar(*pb);
        char32_t fa, fb;
        // A mixed pair, one ASCII byte and one not, goes to the decoding branch, which handles the
        // ASCII byte as well.
        if (ca < 0x80 && cb < 0x80) {
            fa = foldTable[ca];
            fb = foldTable[cb];
            ++pa;
            ++pb;
        } else {
            fa = foldCodePoint(nextCodePoint(pa, ea));
            fb = foldCodePoint(nextCodePoint(pb, eb));
        }
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    // Every folded character matched but one text is longer, so the longer one sorts after: "ab"
    // before "Abc".
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    // The folded texts are equal but the bytes differ, so the raw bytes decide: "A" (0x41) sorts
    // before "a" (0x61).
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Each % closes a segment, and each _ starts a new piece within the current one. Example "ab_c%d":
// the segments are {"ab","c"} of 4 characters and {"d"} of 1, and both ends are anchored.
LikePattern::LikePattern(std::string_view pattern, std::optional<char32_t> escape)
{
    const char* p = pattern.data();
    const char* end = p + pattern.size();
    Segment current;
    current.pieces.emplace_back();
    bool first = true;
    bool endsWithPercent = false;
    auto closeSegment = [&]() {
        // A %% or a leading or trailing % leaves an empty segment, which is dropped; "_" alone
        // makes two empty pieces and is kept.
        const bool empty = current.pieces.size() == 1 && current.pieces[0].empty();
        if (!empty)
            m_segments.push_back(std::move(current));
        current = Segment();
        current.pieces.emplace_back();
    };
    while (p < end) {
        char32_t c = nextCodePoint(p, end);
        endsWithPercent = false;
        if (escape && c == *escape) {
            // An escape as the pattern's last character has nothing after it, so it stands for
            // itself.
            if (p < end)
                c = nextCodePoint(p, end);
            std::string& piece = current.pieces.back();
            appendUtf8(piece, foldCodePoint(c));
            ++current.characters;
        } else if (c == U'%') {
            // Only a % as the very first character frees the start.
            if (first)
                m_anchoredStart = false;
            endsWithPercent = true;
            closeSegment();
        } else if (c == U'_') {
            current.pieces.emplace_back();
            ++current.characters;
        } else {
            appendUtf8(current.pieces.back(), foldCodePoint(c));
            ++current.characters;
        }
        first = false;
    }
    // Every other character clears endsWithPercent, so only a final % frees the end.
    m_anchoredEnd = !endsWithPercent;
    closeSegment();
    // Builds the Horspool shifts for single-piece segments of at least two bytes. For "abca" the
    // shifts are a=3, b=2, c=1, and every other byte shifts 4; the final byte is left out of the
    // loop.
    for (Segment& segment : m_segments) {
        if (segment.pieces.size() != 1 || segment.pieces[0].size() < 2)
            continue;
        const std::string& piece = segment.pieces[0];
        // The cap keeps shifts within quint16; findPiece uses plain find for pieces longer than
        // this.
        const size_t length = qMin<size_t>(piece.size(), 0xFFFF);
        segment.skip.assign(256, quint16(length));
        for (size_t i = 0; i + 1 < length; ++i)
            segment.skip[uchar(piece[i])] = quint16(length - 1 - i);
    }
}

size_t LikePattern::findPiece(const Segment& s, std::string_view text, size_t from)
{
    const std::string& piece = s.pieces[0];
    if (s.skip.empty() || piece.size() > 0xFFFF)
        return text.find(piece, from);
    const size_t length = piece.size();
    const char* t = text.data();
    const uchar last = uchar(piece[length - 1]);
    // Tests the window's last byte first, then slides by the shift of the text byte under that
    // position.
    for (size_t at = from; at + length <= text.size();) {
        const uchar c = uchar(t[at + length - 1]);
        if (c == last && std::memcmp(t + at, piece.data(), length - 1) == 0)
            return at;
        at += s.skip[c];
    }
    return std::string_view::npos;
}

bool LikePattern::segmentAt(const Segment& s, std::string_view text, size_t pos, size_t* end) const
{
    for (size_t i = 0; i < s.pieces.size(); ++i) {
        const std::string& piece = s.pieces[i];
        // Precondition pos <= text.size(); the length test comes before memcmp so it never reads
        // past the end.
        if (text.size() - pos < piece.size() ||
            std::memcmp(text.data() + pos, piece.data(), piece.size()) != 0)
            return false;
        pos += piece.size();
        if (i + 1 < s.pieces.size()) {
            // A _ needs one whole character to follow, so text that ends here fails.
            if (pos >= text.size())
                return false;
            pos = stepForward(text, pos);
        }
    }
    *end = pos;
    return true;
}

bool LikePattern::findSegment(const Segment& s, std::string_view text, size_t from, size_t* start,
                              size_t* end) const
{
    if (s.pieces.size() == 1) {
        // Not find: it tries every place that holds the piece's first letter, and descriptions
        // are full of the common letters a search starts with.
        const size_t at = from > text.size() ? std::string_view::npos : findPiece(s, text, from);
        if (at == std::string_view::npos)
            return false;
        *start = at;
        *end = at + s.pieces[0].size();
        return true;
    }
    // Tries each character boundary, the end included; the break stops stepForward from going past
    // the end.
    for (size_t pos = from; pos <= text.size(); pos = stepForward(text, pos)) {
        if (segmentAt(s, text, pos, end)) {
            *start = pos;
            return true;
        }
        if (pos == text.size())
            break;
    }
    return false;
}

bool LikePattern::matches(std::string_view text) const
{
    // Reused per thread, so repeated matches allocate only when the buffer grows, and threads
    // never share it.
    thread_local std::string folded;
    folded.clear();
    appendFolded(folded, text);
    return matchesFolded(folded);
}

bool LikePattern::matchesFolded(std::string_view text) const
{
    // An empty pattern matches only empty text; a pattern made only of % signs matches anything.
    if (m_segments.empty())
        return !m_anchoredStart || text.empty();
    size_t pos = 0;
    size_t first = 0;
    size_t last = m_segments.size();
    if (m_anchoredStart) {
        size_t end;
        if (!segmentAt(m_segments[0], text, 0, &end))
            return false;
        if (m_segments.size() == 1 && m_anchoredEnd)
            return end == text.size();
        pos = end;
        first = 1;
    }
    // Middle segments are found leftmost, each after the previous one ends; because any gap
    // between them is allowed, the earliest fit never loses a match.
    if (m_anchoredEnd)
        --last;
    for (size_t i = first; i < last; ++i) {
        size_t start, end;
        if (!findSegment(m_segments[i], text, pos, &start, &end))
            return false;
        pos = end;
    }
    if (!m_anchoredEnd)
        return true;
    // The last segment ends at the end of the text: it starts its character count before.
    const Segment& s = m_segments.back();
    // Walks back s.characters characters from the end, skipping continuation bytes; with "a_" on
    // "xab" the walk stops at 1.
    size_t start = text.size();
    for (size_t n = 0; n < s.characters; ++n) {
        if (start == 0)
            return false;
        --start;
        while (start > 0 && (uchar(text[start]) & 0xC0) == 0x80)
            --start;
    }
    size_t end;
    // start >= pos keeps the last segment from overlapping text already matched.
    return start >= pos && segmentAt(s, text, start, &end) && end == text.size();
}

} // namespace tfx::paradox
