#include "ParadoxTextDictionary.h"

namespace tfx::paradox {

namespace {

constexpr size_t initialSlots = 64;

} // namespace

TextDictionary::TextDictionary() : m_slots(initialSlots), m_mask(initialSlots - 1) {}

size_t TextDictionary::startOf(quint32 id) const
{
    return lengthOf(id) <= shortLength ? size_t(mix(m_keys[id])) : size_t(m_keys[id]);
}

TextDictionary::Probe TextDictionary::longProbeOf(std::string_view value)
{
    // Eight bytes at a time, mixed well once at the end.
    const char* p = value.data();
    size_t n = value.size();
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
    // The last byte at 0x80 or more: never the length a short value's key ends with.
    h = mix(h) | lastByte(0x80);
    return Probe{h, size_t(h)};
}

std::optional<quint32> TextDictionary::find(std::string_view value) const
{
    const Probe probe = probeOf(value);
    for (size_t i = probe.start & m_mask;; i = (i + 1) & m_mask) {
        const quint32 idPlusOne = m_slots[i];
        if (idPlusOne == 0)
            return std::nullopt;
        if (holds(idPlusOne - 1, value, probe.key))
            return idPlusOne - 1;
    }
}

quint32 TextDictionary::add(std::string_view value, const Probe& probe, size_t slot)
{
    const quint32 id = size();
    m_bytes.append(value);
    m_offsets.push_back(quint32(m_bytes.size()));
    m_keys.push_back(probe.key);
    m_slots[slot] = id + 1;
    // At most half full, so that probes stay short.
    if (size_t(size()) * 2 > m_slots.size())
        grow();
    return id;
}

void TextDictionary::grow()
{
    m_slots.assign(m_slots.size() * 2, 0);
    m_mask = m_slots.size() - 1;
    for (quint32 id = 0; id < size(); ++id) {
        size_t i = startOf(id) & m_mask;
        while (m_slots[i] != 0)
            i = (i + 1) & m_mask;
        m_slots[i] = id + 1;
    }
}

} // namespace tfx::paradox
