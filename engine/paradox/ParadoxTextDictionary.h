#pragma once

#include <QtGlobal>
#include <bit>
#include <cstring>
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
    static Probe probeOf(std::string_view value)
    {
        if (value.size() > shortLength)
            return longProbeOf(value);
        quint64 word = 0;
        std::memcpy(&word, value.data(), value.size());
        return probeOfShort(word, value.size());
    }
    // The probe of a value of up to shortLength bytes from the first eight bytes in memory
    // where it lies, its length known: a reader that holds them in a word needs no copy.
    static Probe probeOfShort(quint64 firstEight, size_t length)
    {
        const quint64 value = std::endian::native == std::endian::little
                                  ? firstEight & ((quint64(1) << (8 * length)) - 1)
                                  : firstEight & ~(~quint64(0) >> (8 * length));
        const quint64 key = value | lastByte(length);
        return Probe{key, size_t(mix(key))};
    }
    // A value of up to shortLength bytes is kept whole in its key, its length in the key's last
    // byte. The keys of longer values are hashes whose last byte is never a length (see
    // longProbeOf).
    static constexpr size_t shortLength = 7;
    void prefetch(const Probe& probe) const { __builtin_prefetch(&m_slots[probe.start & m_mask]); }

    // The id of `value`, added when new.
    quint32 intern(std::string_view value) { return intern(value, probeOf(value)); }
    quint32 intern(std::string_view value, const Probe& probe)
    {
        size_t i = probe.start & m_mask;
        for (;; i = (i + 1) & m_mask) {
            const quint32 idPlusOne = m_slots[i];
            if (idPlusOne == 0)
                return add(value, probe, i);
            if (holds(idPlusOne - 1, value, probe.key))
                return idPlusOne - 1;
        }
    }
    // The id of `value`, or nullopt when no row holds it.
    std::optional<quint32> find(std::string_view value) const;

    std::string_view at(quint32 id) const
    {
        return std::string_view(m_bytes.data() + m_offsets[id], m_offsets[id + 1] - m_offsets[id]);
    }
    // Fetch into the cache where the value of `id` lies, and then, that known, the value: a
    // walk over ids in another order asks for each well ahead.
    void prefetchPlace(quint32 id) const { __builtin_prefetch(&m_offsets[id]); }
    void prefetchValue(quint32 id) const { __builtin_prefetch(m_bytes.data() + m_offsets[id]); }
    quint32 size() const { return quint32(m_offsets.size() - 1); }
    size_t byteSize() const { return m_bytes.size(); }

private:
    static quint64 mix(quint64 h)
    {
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        return h;
    }
    // A key whose last byte in memory is `byte`, every other byte 0.
    static constexpr quint64 lastByte(quint64 byte)
    {
        return std::endian::native == std::endian::little ? byte << 56 : byte;
    }
    static Probe longProbeOf(std::string_view value);
    // Where the value with `id` was looked for.
    size_t startOf(quint32 id) const;
    quint32 lengthOf(quint32 id) const { return m_offsets[id + 1] - m_offsets[id]; }
    // A short value is told apart by its key alone; a longer one by its hash, then its bytes.
    bool holds(quint32 id, std::string_view value, quint64 key) const
    {
        return m_keys[id] == key &&
               (value.size() <= shortLength || (lengthOf(id) == value.size() && at(id) == value));
    }
    quint32 add(std::string_view value, const Probe& probe, size_t slot);
    void grow();

    // The slots hold ids only (plus one; 0 is empty) and the keys lie by id, so that the table
    // probed at random stays small enough for the cache: 4 bytes a slot, 8 a value. Telling a
    // short value takes its slot and its key only.
    std::string m_bytes;
    std::vector<quint32> m_offsets{0};
    std::vector<quint64> m_keys;
    std::vector<quint32> m_slots;
    size_t m_mask = 0;
};

} // namespace tfx::paradox
