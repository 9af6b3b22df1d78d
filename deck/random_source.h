// The one random source that every deck draws from. Its sequence for a seed
// is part of the file format: the same seed must deal the same decks forever.
#ifndef REDECK_DECK_RANDOM_SOURCE_H
#define REDECK_DECK_RANDOM_SOURCE_H

#include <cstdint>

namespace redeck {

constexpr int draw_max = 0x7FFF;

struct random_source {
    std::uint32_t state;
};

constexpr void seed_random(random_source& rs, std::uint32_t seed) { rs.state = seed; }

// Linear congruential step, modulo 2^32; bit 31 of the state never reaches
// the result.
constexpr int draw(random_source& rs)
{
    rs.state = rs.state * 214013U + 2531011U;
    return static_cast<int>((rs.state >> 16) & draw_max);
}

} // namespace redeck

#endif
