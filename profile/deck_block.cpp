/*
 * Converts between deck rows and the block, walking both in the same order, so decoding an encoded
 * deck gives back its ids.
 */
#include "profile/deck_block.h"

namespace redeck {

void encode_deck_block(const deck_table& deck, deck_block& block)
{
    std::uint8_t* p = block.data();
    for (const deck_row& row : deck) {
        *p++ = punk;
        for (const std::int16_t id : row) {
            store_le16(p, static_cast<std::uint16_t>(id));
            p += card_id_size;
        }
    }
}

void decode_deck_block(const deck_block& block, deck_records& records)
{
    const std::uint8_t* p = block.data();
    for (deck_record& record : records) {
        // Kept as found, even when it differs from punk.
        record.count = *p++;
        for (std::uint16_t& id : record.ids) {
            id = load_le16(p);
            p += card_id_size;
        }
    }
}

} // namespace redeck
