#pragma once
// The game's one random source. Seeded from --seed for repeatable runs.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : m_engine(seed) {}
    void seed(std::uint64_t s) { m_engine.seed(s); }

    // Uniform in [0, 1].
    float value() { return std::uniform_real_distribution<float>(0.f, 1.f)(m_engine); }
    // Uniform float in [min, max].
    float range(float min, float max) {
        return min >= max ? min : std::uniform_real_distribution<float>(min, max)(m_engine);
    }
    // Uniform int in [min, max) (max exclusive, as game scripts expect of an
    // integer range); min when the range is empty.
    int range(int min, int max) {
        return min >= max ? min : std::uniform_int_distribution<int>(min, max - 1)(m_engine);
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace engine
