/*
 * Pins the byte layout of an encoded deck block and of the two-byte helpers. Bytes are checked one
 * by one, so a matching mistake in storing and loading cannot hide.
 */
#include "profile/deck_block.h"

#include <gtest/gtest.h>

namespace redeck {
namespace {

TEST(DeckBlockTest, LittleEndianHelpersRoundTrip)
{
    std::uint8_t b[2] = {};
    store_le16(b, 0x1234);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    EXPECT_EQ(load_le16(b), 0x1234);
    store_le16(b, 0xFFFF);
    EXPECT_EQ(load_le16(b), 0xFFFF);
}

TEST(DeckBlockTest, RecordsAreCountByteThenLittleEndianIdsInSlotOrder)
{
    // Ids whose two bytes name the slot and the position, so a misplaced or
    // byte-swapped id shows.
    deck_table deck{};
    for (std::size_t k = 0; k < slot_count; ++k)
        for (std::size_t j = 0; j < deck_size; ++j)
            deck[k][j] = static_cast<std::int16_t>((k + 1) << 8 | j);

    deck_block block{};
    // No expected byte is 0xEE, so one the encoder skips shows.
    block.fill(0xEE);
    encode_deck_block(deck, block);
    for (std::size_t k = 0; k < slot_count; ++k) {
        const std::size_t record = k * deck_record_size;
        ASSERT_EQ(block[record], 20) << "slot " << k;
        for (std::size_t j = 0; j < deck_size; ++j) {
            EXPECT_EQ(block[record + 1 + 2 * j], j) << "slot " << k << ", card " << j;
            EXPECT_EQ(block[record + 2 + 2 * j], k + 1) << "slot " << k << ", card " << j;
        }
    }
}

} // namespace
} // namespace redeck
