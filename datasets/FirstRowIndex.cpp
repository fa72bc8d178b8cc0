/*
 * Builds, for one field of a set of rows, a map from each non-null value to the lowest row that
 * holds it. String values are keyed by their own text. Values of other types are keyed by their
 * type id and text, so "2" and the number 2 never meet. find() splits a key the same way and looks
 * in the matching hash.
 */
#include "FirstRowIndex.h"

#include "RowBuffer.h"

namespace tfx {

FirstRowIndex::FirstRowIndex(const RowBuffer& rows, int field)
    : FirstRowIndex(rows.count(), [&](int row) -> const QVariant& { return rows.row(row)[field]; })
{}

FirstRowIndex::FirstRowIndex(int count, const std::function<const QVariant&(int row)>& valueAt)
{
    m_texts.reserve(count);
    // From the last row up, so that the first row of a value is the one that stays.
    for (int r = count - 1; r >= 0; --r) {
        const QVariant& value = valueAt(r);
        // Null values are never indexed, so find() can never return a row for a null.
        if (value.isNull())
            continue;
        if (value.typeId() == QMetaType::QString)
            m_texts.insert(Text{*static_cast<const QString*>(value.constData())}, r);
        else
            m_other.insert(typedKey(value), r);
    }
}

int FirstRowIndex::find(const QVariant& key) const
{
    if (key.isNull())
        return -1;
    if (key.typeId() == QMetaType::QString)
        return m_texts.value(Text{*static_cast<const QString*>(key.constData())}, -1);
    return m_other.value(typedKey(key), -1);
}

FirstRowIndex::Text FirstRowIndex::typedKey(const QVariant& value)
{
    // For example, an integer 2 becomes its type id, a colon, then "2". This can never equal the
    // text value "2", which lives in the other hash.
    return {QString::number(value.typeId()) + QLatin1Char(':') + value.toString()};
}

// QHash finds this overload through argument-dependent lookup for Text keys. The seed is mixed
// into the starting value.
size_t qHash(const FirstRowIndex::Text& key, size_t seed)
{
    // FNV-1a
    quint64 hash = 14695981039346656037ull ^ seed;
    for (const QChar c : key.text) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    return size_t(hash);
}

} // namespace tfx
