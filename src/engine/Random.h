#pragma once
#include <cstdint>

namespace eng {

// Seeded uniform random numbers with our own mapping, so a seed replays identically on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    std::uint32_t next();
    // Integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // Real in [min, max].
    float Range(float min, float max);
    float value() { return Range(0.0f, 1.0f); }

private:
    std::uint64_t state_ = 0, inc_ = 0;
};

}  // namespace eng
