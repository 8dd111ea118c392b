#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// A small seeded generator (xoshiro256**, seeded through splitmix64) with the
// few draws the data generator needs. Unlike the standard distributions it
// gives the same sequence on every compiler, so a seed names one database.
class Random
{
public:
    explicit Random(std::uint64_t seed)
    {
        for (auto &word : m_state) {
            seed += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            word = z ^ (z >> 31);
        }
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

    // Uniform in [low, high].
    int between(int low, int high)
    {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<int>(next() % span);
    }

    // An index in [0, count) that favours the low end: a few very busy
    // entries and a long tail, as real stock lists have.
    int skewed(int count, double power)
    {
        const int index = static_cast<int>(std::pow(unit(), power) * count);
        return index < count ? index : count - 1;
    }

    bool chance(double probability) { return unit() < probability; }

    template <typename T> const T &pick(const std::vector<T> &values)
    {
        return values[static_cast<size_t>(next() % values.size())];
    }

    // A random order of 0..count-1.
    std::vector<int> permutation(int count)
    {
        std::vector<int> order(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            order[static_cast<size_t>(i)] = i;
        for (int i = count - 1; i > 0; --i)
            std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(between(0, i))]);
        return order;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_state[4] = {};
};
