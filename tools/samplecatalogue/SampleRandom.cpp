/*
 * A seeded 64-bit generator: each next() adds a fixed increment to the state and scrambles it, so
 * a seed fixes every draw.
 */
#include "SampleRandom.h"

namespace tfx::sample {

quint64 SampleRandom::next()
{
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int SampleRandom::between(int low, int high)
{
    const quint64 span = quint64(qint64(high) - low + 1);
    return int(qint64(low) + qint64(next() % span));
}

} // namespace tfx::sample
