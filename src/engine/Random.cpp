/*
 * Produces a repeatable pseudo-random sequence from a seed; next() advances the state, and the
 * ranged draws scale its 32-bit output.
 */
#include "engine/Random.h"

namespace eng {

// PCG32 (O'Neill): small, fast and well distributed.
void Random::setSeed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the generator to reach its full period.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    next();
}

std::uint32_t Random::next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    std::uint32_t xorshifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
    std::uint32_t rot = std::uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // With min 1 and maxExclusive 7 the span is 6, and a draw of 2^31 gives 1 + 3 = 4.
    std::uint64_t span = std::uint64_t(std::int64_t(maxExclusive) - min);
    return int(std::int64_t(min) + std::int64_t((std::uint64_t(next()) * span) >> 32));
}

// Unlike the int version, max itself can come back, at the largest draw.
float Random::Range(float min, float max) {
    double t = double(next()) / 4294967295.0;
    return float(min + (double(max) - min) * t);
}

}  // namespace eng
