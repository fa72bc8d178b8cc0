#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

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

    // Appends the UTF-8 form of `len` bytes.
    void appendUtf8(std::string& out, const uchar* src, qsizetype len) const;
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
