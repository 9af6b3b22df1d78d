// The deck block of a profile file: fifteen 41-byte records at offset 106,
// each a count byte of 20 and twenty little-endian 16-bit card ids.
#ifndef REDECK_PROFILE_DECK_BLOCK_H
#define REDECK_PROFILE_DECK_BLOCK_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "deck/deck_builder.h"

namespace redeck {

constexpr std::size_t deck_block_offset = 106;
constexpr std::size_t card_id_size = 2;
constexpr std::size_t deck_record_size = 1 + card_id_size * deck_size;
constexpr std::size_t deck_block_size = deck_record_size * slot_count;
// The shortest file that holds a whole deck block.
constexpr std::size_t deck_block_end = deck_block_offset + deck_block_size;

static_assert(deck_block_offset == 0x6A, "deck block starts at offset 0x6A");
static_assert(deck_record_size == 41, "a record is a count byte and 20 ids");
static_assert(deck_block_size == 615, "fifteen records");
static_assert(deck_block_end == 721, "the last id ends at offset 720");

// The count byte written ahead of every record.
constexpr std::uint8_t punk = deck_size;

using deck_block = std::array<std::uint8_t, deck_block_size>;

constexpr void store_le16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFFU);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr std::uint16_t load_le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// One record as it stands in a file, which may break the deck rules.
struct deck_record {
    std::uint8_t count;
    stored_row ids;
};
using deck_records = std::array<deck_record, slot_count>;

// Lays out `deck` as the deck block, rows in slot order.
void encode_deck_block(const deck_table& deck, deck_block& block);

// Splits a deck block into its fifteen records.
void decode_deck_block(const deck_block& block, deck_records& records);

} // namespace redeck

#endif
