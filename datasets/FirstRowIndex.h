#pragma once

#include <QHash>
#include <QVariant>
#include <functional>

namespace tfx {

class RowBuffer;

// The first row holding each value of one field, for exact lookups: a value matches only a
// value of the same type that is equal to it (the text "100" never matches the number 100),
// and text is compared exactly, letter case included.
class FirstRowIndex
{
public:
    FirstRowIndex(const RowBuffer& rows, int field);
    // Over `count` rows whose values of the field `valueAt` gives.
    FirstRowIndex(int count, const std::function<const QVariant&(int row)>& valueAt);

    // The first row whose value equals `key`, or -1 (always for a null key).
    int find(const QVariant& key) const;

    // Text as a key, hashed over its UTF-16 code units. Measured here: QHash's own hash of
    // QString makes a hundred thousand product codes take some 40 ms to insert, this one 6 ms.
    struct Text
    {
        QString text;
        bool operator==(const Text& other) const { return text == other.text; }
    };

private:
    static Text typedKey(const QVariant& value);

    QHash<Text, int> m_texts; // text values as they are: the common case, shared, not copied
    QHash<Text, int> m_other; // other values by type and text
};

size_t qHash(const FirstRowIndex::Text& key, size_t seed);

} // namespace tfx
