#pragma once

#include <QtGlobal>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tfx::paradox {

// The distinct values of a text or bytes column, each stored once; rows refer to them by id.
// Equal values share an id, so grouping, ordering and matching work on the distinct values and
// compare rows by id. Ids are given in order of first appearance, from 0.
class TextDictionary
{
public:
    TextDictionary();

    // Where `value` is looked for: computing it ahead and prefetching lets many lookups wait
    // for memory at once.
    struct Probe
    {
        quint64 key;
        size_t start;
    };
    static Probe probeOf(std::string_view value);
    void prefetch(const Probe& probe) const { __builtin_prefetch(&m_slots[probe.start & m_mask]); }

    // The id of `value`, added when new.
    quint32 intern(std::string_view value) { return intern(value, probeOf(value)); }
    quint32 intern(std::string_view value, const Probe& probe);
    // The id of `value`, or nullopt when no row holds it.
    std::optional<quint32> find(std::string_view value) const;

    std::string_view at(quint32 id) const
    {
        return std::string_view(m_bytes.data() + m_offsets[id], m_offsets[id + 1] - m_offsets[id]);
    }
    quint32 size() const { return quint32(m_offsets.size() - 1); }
    size_t byteSize() const { return m_bytes.size(); }

private:
    // A value of up to eight bytes is kept in its slot whole, so that finding it reads nothing
    // else; a longer one is kept by its hash and compared with the stored value.
    struct Slot
    {
        quint64 key = 0;
        quint32 idPlusOne = 0; // 0: empty
        quint32 length = 0;
    };
    // Where the value of a filled slot was looked for (its hash, or its bytes hashed).
    static size_t startOf(const Slot& slot);
    bool holds(const Slot& slot, std::string_view value, quint64 key) const
    {
        return slot.length == value.size() && slot.key == key &&
               (value.size() <= 8 || at(slot.idPlusOne - 1) == value);
    }
    void grow();

    std::string m_bytes;
    std::vector<quint32> m_offsets{0};
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

} // namespace tfx::paradox
