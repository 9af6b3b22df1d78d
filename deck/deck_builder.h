// Dealing: fifteen sorted 20-card decks, one per slot, from one seed.
#ifndef REDECK_DECK_DECK_BUILDER_H
#define REDECK_DECK_DECK_BUILDER_H

#include <array>
#include <cstdint>

#include "deck/catalogue.h"
#include "deck/random_source.h"

namespace redeck {

using deck_row = std::array<std::int16_t, deck_size>;
using deck_table = std::array<deck_row, slot_count>;

enum class draw_mode : std::uint8_t { any_card, card_runs, base_only, skill_pairs, spell_only };
constexpr int draw_mode_count = 5;

// Name of a draw mode as written in logs and test data, e.g. "card_runs".
const char* draw_mode_name(draw_mode mode);

// How one deck was drawn: its mode, and for card_runs how many copies of the
// last run were dropped because they would have passed the twentieth card.
struct deck_draw {
    draw_mode mode;
    int dropped;
};

// Builds the deck of `slot` into `row`, sorted ascending, drawing from `rs`.
deck_draw build_deck(random_source& rs, int slot, deck_row& row);

// Seeds a fresh random source and builds slots 0 to 14 in that order, the
// order that fixes which decks a seed deals.
std::array<deck_draw, slot_count> deal_decks(std::uint32_t seed, deck_table& deck);

// A deck as it stands in a file: any 16-bit values, in any order.
using stored_row = std::array<std::uint16_t, deck_size>;

enum class deck_flaw : std::uint8_t { none, not_in_pool, not_ascending, too_many_copies };

// The first rule a deck breaks. `card` is the card at fault; `detail` is the
// card it follows (not_ascending) or how many times it is held
// (too_many_copies).
struct deck_check {
    deck_flaw flaw;
    int card;
    int detail;
};

// Checks `ids` against the rules every dealt deck of `slot` obeys: every card
// in the slot's pool, ascending, none more than max_copies times.
deck_check check_deck(int slot, const stored_row& ids);

} // namespace redeck

#endif
