#include "deck/deck_builder.h"

#include <algorithm>

namespace redeck {

namespace {

constexpr int copy_flag_count = pool_max * max_copies;
static_assert(copy_flag_count == 108, "four copy slots for every entry of the largest pool");

using copy_flags = std::uint8_t[copy_flag_count];

// Picks a copy slot below `range` that has not been drawn for this deck yet.
int free_slot(random_source& rs, copy_flags& card, int range)
{
    int s = draw(rs) % range;
    while (card[s] != 0)
        s = draw(rs) % range;
    card[s] = 1;
    return s;
}

// A roll of 0 to 99 below roll_bound[m], and not below the bound before it,
// picks mode m: the modes get 10, 81, 3, 3 and 3 rolls of 100.
constexpr int roll_count = 100;
constexpr int roll_bound[draw_mode_count] = {10, 91, 94, 97, roll_count};

draw_mode roll_mode(random_source& rs)
{
    const int roll = draw(rs) % roll_count;
    int m = 0;
    while (roll >= roll_bound[m])
        ++m;
    return static_cast<draw_mode>(m);
}

std::int16_t pool_card(int slot, int entry)
{
    return static_cast<std::int16_t>(card_detail[slot][entry]);
}

} // namespace

const char* draw_mode_name(draw_mode mode)
{
    switch (mode) {
    case draw_mode::any_card:
        return "any_card";
    case draw_mode::card_runs:
        return "card_runs";
    case draw_mode::base_only:
        return "base_only";
    case draw_mode::skill_pairs:
        return "skill_pairs";
    case draw_mode::spell_only:
        return "spell_only";
    }
    return "unknown";
}

deck_draw build_deck(random_source& rs, int slot, deck_row& row)
{
    deck_draw result{roll_mode(rs), 0};
    copy_flags card{};
    int held[pool_max] = {}; // copies drawn of each pool entry
    // The entry of one of `cards` cards, each with four copy slots.
    const auto draw_copy = [&rs, &card](int cards) {
        return free_slot(rs, card, max_copies * cards) / max_copies;
    };

    switch (result.mode) {
    case draw_mode::any_card:
        for (int f = 0; f < deck_size; ++f)
            ++held[draw_copy(card_num[slot])];
        break;
    case draw_mode::card_runs:
        for (int f = 0; f < deck_size;) {
            const int s = free_slot(rs, card, card_num[slot]);
            const int n = draw(rs) % max_copies + 1;
            const int laid = std::min(n, deck_size - f);
            held[s] += laid;
            result.dropped = n - laid;
            f += laid;
        }
        break;
    case draw_mode::base_only:
        for (int f = 0; f < deck_size; ++f)
            ++held[draw_copy(base_num)];
        break;
    case draw_mode::skill_pairs:
        for (int f = 0; f < deck_size; f += 2)
            held[base_num + free_slot(rs, card, 2 * skill_num[slot]) / 2] += 2;
        break;
    case draw_mode::spell_only:
        for (int f = 0; f < deck_size; ++f)
            ++held[base_num + skill_num[slot] + draw_copy(spell_num[slot])];
        break;
    }

    // Every pool is ascending, so laying its entries out in order sorts the deck.
    std::int16_t* out = row.data();
    for (int entry = 0; entry < card_num[slot]; ++entry)
        out = std::fill_n(out, held[entry], pool_card(slot, entry));
    return result;
}

std::array<deck_draw, slot_count> deal_decks(std::uint32_t seed, deck_table& deck)
{
    random_source rs{};
    seed_random(rs, seed);
    std::array<deck_draw, slot_count> draws{};
    for (int k = 0; k < slot_count; ++k)
        draws[static_cast<std::size_t>(k)] = build_deck(rs, k, deck[static_cast<std::size_t>(k)]);
    return draws;
}

} // namespace redeck
