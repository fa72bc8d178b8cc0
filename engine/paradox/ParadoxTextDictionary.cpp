#include "ParadoxTextDictionary.h"

#include <cstring>

namespace tfx::paradox {

namespace {

constexpr size_t initialSlots = 64;

inline quint64 mix(quint64 h)
{
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return h;
}

// Where a value of up to eight bytes, kept whole as `key`, is looked for.
inline size_t shortStart(quint64 key, size_t length)
{
    return size_t(mix(key ^ (quint64(length) << 59)));
}

} // namespace

TextDictionary::TextDictionary() : m_slots(initialSlots), m_mask(initialSlots - 1) {}

size_t TextDictionary::startOf(const Slot& slot)
{
    return slot.length <= 8 ? shortStart(slot.key, slot.length) : size_t(slot.key);
}

TextDictionary::Probe TextDictionary::probeOf(std::string_view value)
{
    const char* p = value.data();
    size_t n = value.size();
    if (n <= 8) {
        quint64 key = 0;
        std::memcpy(&key, p, n);
        return Probe{key, shortStart(key, n)};
    }
    // Longer values: eight bytes at a time, mixed well once at the end.
    quint64 h = n * 0x9E3779B97F4A7C15ull;
    while (n >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        quint64 word = 0;
        std::memcpy(&word, p, n);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    }
    h = mix(h);
    return Probe{h, size_t(h)};
}

std::optional<quint32> TextDictionary::find(std::string_view value) const
{
    const Probe probe = probeOf(value);
    for (size_t i = probe.start & m_mask;; i = (i + 1) & m_mask) {
        const Slot& s = m_slots[i];
        if (s.idPlusOne == 0)
            return std::nullopt;
        if (holds(s, value, probe.key))
            return s.idPlusOne - 1;
    }
}

quint32 TextDictionary::intern(std::string_view value, const Probe& probe)
{
    size_t i = probe.start & m_mask;
    for (;; i = (i + 1) & m_mask) {
        const Slot& s = m_slots[i];
        if (s.idPlusOne == 0)
            break;
        if (holds(s, value, probe.key))
            return s.idPlusOne - 1;
    }
    const quint32 id = size();
    m_bytes.append(value);
    m_offsets.push_back(quint32(m_bytes.size()));
    m_slots[i] = Slot{probe.key, id + 1, quint32(value.size())};
    // At most half full, so that probes stay short.
    if (size_t(size()) * 2 > m_slots.size())
        grow();
    return id;
}

void TextDictionary::grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    m_mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (s.idPlusOne == 0)
            continue;
        size_t i = startOf(s) & m_mask;
        while (m_slots[i].idPlusOne != 0)
            i = (i + 1) & m_mask;
        m_slots[i] = s;
    }
}

} // namespace tfx::paradox
