#pragma once

#include <QtGlobal>

namespace tfx::sample {

// SplitMix64: the same numbers for a seed on every platform and compiler, which the standard
// library's distributions do not promise.
class SampleRandom
{
public:
    explicit SampleRandom(quint64 seed) : m_state(seed) {}

    quint64 next();
    // Uniform in [low, high].
    int between(int low, int high);
    bool percent(int chance) { return between(0, 99) < chance; }
    template <typename List> const auto& pick(const List& list)
    {
        return list[between(0, int(std::size(list)) - 1)];
    }

private:
    quint64 m_state;
};

} // namespace tfx::sample
