/*
 * Converts table text between a single-byte code page and Unicode. Each code page's Page is built
 * once, kept in a process-wide map behind a mutex, and shared by every codec that names it. A Page
 * holds the byte-to-UTF-16 table, each byte's UTF-8 form worked out ahead, and the reverse map
 * used for writing. Reads copy runs of plain ASCII straight through when the page keeps ASCII, and
 * otherwise copy one UTF-8 form per byte. Writing maps each UTF-16 unit back to one byte and fails
 * as a whole when any unit has no byte.
 */
#include "ParadoxTextCodec.h"

#include "ParadoxCodePages.h"

#include <QHash>
#include <QStringDecoder>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace tfx::paradox {

struct TextCodec::Page
{
    int codePage = 0;
    CodePageTable unicode{};
    struct Utf8
    {
        char bytes[3];
        quint8 len;
    };
    std::array<Utf8, 256> utf8{};
    QHash<char16_t, uchar> bytes; // the reverse map; the first byte wins
    bool asciiCompatible = true;  // bytes below 0x80 are ASCII

    // Must run after `unicode` is filled. It derives each byte's UTF-8 form: for example, u = 0xE9
    // gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9, so the form is 2 bytes long.
    void build()
    {
        // Byte 0 is left out of the ASCII check, so a page that maps it elsewhere still counts as
        // ASCII-compatible.
        for (int b = 1; b < 0x80; ++b)
            asciiCompatible = asciiCompatible && unicode[b] == b;
        for (int b = 0; b < 256; ++b) {
            const char16_t u = unicode[b];
            Utf8& e = utf8[b];
            if (u < 0x80) {
                e = {{char(u), 0, 0}, 1};
            } else if (u < 0x800) {
                e = {{char(0xC0 | (u >> 6)), char(0x80 | (u & 0x3F)), 0}, 2};
            } else {
                e = {{char(0xE0 | (u >> 12)), char(0x80 | ((u >> 6) & 0x3F)),
                      char(0x80 | (u & 0x3F))},
                     3};
            }
            // 0xFFFD marks a byte with no character, and such a byte gets no reverse entry; where
            // two bytes map to one character, the lower byte is kept.
            if (u != 0xFFFD && !bytes.contains(u))
                bytes.insert(u, uchar(b));
        }
    }
};

namespace {

// Code pages without a built-in table are taken from the platform's converter, one byte at a
// time; a multi-byte or unknown code page falls back to Windows-1252.
std::optional<CodePageTable> tableFromPlatform(int codePage)
{
    for (const QString& name :
         {QStringLiteral("windows-%1").arg(codePage), QStringLiteral("IBM%1").arg(codePage),
          QStringLiteral("cp%1").arg(codePage)}) {
        QStringDecoder decoder(name.toLatin1().constData());
        if (!decoder.isValid())
            continue;
        CodePageTable t{};
        bool singleByte = true;
        // Each byte is decoded by a fresh decoder, so no state carries over from the byte before.
        // Any byte that decodes to other than one UTF-16 unit rejects this name, and the next name
        // is tried.
        for (int b = 0; b < 256 && singleByte; ++b) {
            QStringDecoder one(name.toLatin1().constData());
            const char c = char(b);
            const QString s = one.decode(QByteArrayView(&c, 1));
            singleByte = s.size() == 1;
            t[b] = singleByte ? s.at(0).unicode() : char16_t(0xFFFD);
        }
        if (singleByte)
            return t;
    }
    return std::nullopt;
}

const TextCodec::Page* pageFor(int codePage)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<TextCodec::Page>> pages;
    std::lock_guard lock(mutex);
    // The slot is created empty on first request and filled while the lock is held, so each page
    // is built once. The returned pointer stays valid because slots are never replaced or erased.
    auto& slot = pages[codePage];
    if (!slot) {
        auto page = std::make_unique<TextCodec::Page>();
        page->codePage = codePage;
        if (const CodePageTable* t = codePageTable(codePage))
            page->unicode = *t;
        else if (auto t2 = tableFromPlatform(codePage))
            page->unicode = *t2;
        else {
            // The page reports 1252, so codePage() names the table actually in use.
            page->codePage = 1252;
            page->unicode = *codePageTable(1252);
        }
        page->build();
        slot = std::move(page);
    }
    return slot.get();
}

// The code page a language driver implies when the header stores none.
int codePageOfSortOrder(const QByteArray& name)
{
    const QByteArray n = name.toLower();
    if (n == "blrom800")
        return romanEightCodePage;
    if (n.startsWith("bllt1") || n.startsWith("dbwin") || n.startsWith("ansi"))
        return 1252;
    if (n == "intl" || n == "swedfin" || n.startsWith("db437"))
        return 437;
    if (n.startsWith("nordan"))
        return 865;
    if (n == "ancyrr")
        return 1251;
    if (n == "anczech" || n == "anpolish")
        return 1250;
    if (n == "anturk")
        return 1254;
    return 850;
}

bool plainAscii(const uchar* src, qsizetype len)
{
    quint64 high = 0;
    qsizetype i = 0;
    // The bytes are ORed eight at a time and the tail one by one; any byte with its high bit set
    // leaves a bit in the mask. An empty input counts as ASCII.
    for (; i + 8 <= len; i += 8) {
        quint64 word;
        std::memcpy(&word, src + i, 8);
        high |= word;
    }
    for (; i < len; ++i)
        high |= src[i];
    return (high & 0x8080808080808080ull) == 0;
}

// Appends the UTF-8 form of each byte, by the page's table: the room for the longest form is
// made first, so that each byte's form is copied whole, then what is left over cut off.
void appendEachByte(const TextCodec::Page& page, std::string& out, const uchar* src, qsizetype len)
{
    const size_t start = out.size();
    // Each form is copied with all three of its bytes, even when it is shorter, so room for the
    // longest form per byte is needed past `to`.
    out.resize(start + size_t(len) * TextCodec::maxUtf8PerByte);
    char* to = out.data() + start;
    for (qsizetype i = 0; i < len; ++i) {
        const TextCodec::Page::Utf8& form = page.utf8[src[i]];
        std::memcpy(to, form.bytes, sizeof form.bytes);
        to += form.len;
    }
    out.resize(size_t(to - out.data()));
}

} // namespace

TextCodec::TextCodec() : m_page(pageFor(1252)) {}

TextCodec TextCodec::forTable(int version, int storedCodePage, const QByteArray& sortOrderName)
{
    // Below version 5 the stored code page and the language driver are ignored, and text is read
    // as 850.
    if (version < 5)
        return forCodePage(850);
    if (storedCodePage > 0)
        return forCodePage(storedCodePage);
    return forCodePage(codePageOfSortOrder(sortOrderName));
}

TextCodec TextCodec::forCodePage(int codePage)
{
    return TextCodec(pageFor(codePage));
}

int TextCodec::codePage() const
{
    return m_page->codePage;
}

void TextCodec::appendUtf8(std::string& out, const uchar* src, qsizetype len) const
{
    if (m_page->asciiCompatible && plainAscii(src, len)) // the common case: one copy
        out.append(reinterpret_cast<const char*>(src), size_t(len));
    else
        appendEachByte(*m_page, out, src, len);
}

bool TextCodec::keepsAscii() const
{
    return m_page->asciiCompatible;
}

// The view points either into `src` or into `scratch`. Appending to `scratch` may move its buffer,
// which invalidates earlier views taken from it.
std::string_view TextCodec::utf8View(const uchar* src, qsizetype len, std::string& scratch) const
{
    if (m_page->asciiCompatible && plainAscii(src, len))
        return std::string_view(reinterpret_cast<const char*>(src), size_t(len));
    const size_t start = scratch.size();
    appendEachByte(*m_page, scratch, src, len);
    return std::string_view(scratch.data() + start, scratch.size() - start);
}

QString TextCodec::toUnicode(const uchar* src, qsizetype len) const
{
    // Exactly one UTF-16 unit per byte, so the result has `len` characters.
    QString s(len, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < len; ++i)
        d[i] = m_page->unicode[src[i]];
    return s;
}

QString TextCodec::toUnicode(const QByteArray& bytes) const
{
    return toUnicode(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

std::optional<QByteArray> TextCodec::fromUnicode(const QString& text) const
{
    // Exactly one byte per UTF-16 unit. A character that the page's reverse map lacks, such as one
    // half of a surrogate pair, makes the whole conversion return nullopt.
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto it = m_page->bytes.constFind(text.at(i).unicode());
        if (it == m_page->bytes.cend())
            return std::nullopt;
        out[i] = char(*it);
    }
    return out;
}

} // namespace tfx::paradox
