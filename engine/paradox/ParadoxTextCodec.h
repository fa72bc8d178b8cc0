#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace tfx::paradox {

// Converts the single-byte text of a table (Alpha fields, memo text, field names) to and from
// Unicode, by a 256-entry table per code page.
class TextCodec
{
public:
    // Windows-1252.
    TextCodec();
    // The code page of a table: the code page stored in its header (0x6A), or, when none is
    // stored, the one its language driver (sort-order name) implies; 3.x tables use DOS 850.
    static TextCodec forTable(int version, int storedCodePage, const QByteArray& sortOrderName);
    static TextCodec forCodePage(int codePage);

    int codePage() const;
    // Whether bytes below 0x80 are ASCII, so that plain ASCII text is its own UTF-8 form.
    bool keepsAscii() const;

    // Appends the UTF-8 form of `len` bytes.
    void appendUtf8(std::string& out, const uchar* src, qsizetype len) const;
    // The UTF-8 form of `len` bytes: the bytes where they lie when they are plain ASCII, else
    // their form appended to `scratch`. The view stays valid while `scratch` has room for what
    // is appended (at most maxUtf8PerByte bytes a byte), so that it does not move.
    std::string_view utf8View(const uchar* src, qsizetype len, std::string& scratch) const;
    static constexpr int maxUtf8PerByte = 3;
    QString toUnicode(const uchar* src, qsizetype len) const;
    QString toUnicode(const QByteArray& bytes) const;
    // The bytes of `text`, or nullopt when a character has no byte in this code page.
    std::optional<QByteArray> fromUnicode(const QString& text) const;

    struct Page;

private:
    explicit TextCodec(const Page* page) : m_page(page) {}
    const Page* m_page;
};

} // namespace tfx::paradox
