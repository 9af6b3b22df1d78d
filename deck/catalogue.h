// The fixed card pool of every deck slot, built into the program.
#ifndef REDECK_DECK_CATALOGUE_H
#define REDECK_DECK_CATALOGUE_H

#include <cstdint>

namespace redeck {

constexpr int slot_count = 15;
constexpr int pool_max = 27;
constexpr int deck_size = 20;
constexpr int max_copies = 4;
constexpr int base_num = 6;

// Card ids by group: base cards are 0 to 5, skill cards lie in the 100s and
// spell cards in the 200s.
constexpr int skill_first = 100;
constexpr int spell_first = 200;
constexpr int card_id_max = 219;

// Row k is the pool of slot k: the base cards, then skill_num[k] skill cards,
// then spell_num[k] spell cards, each group ascending. Entries past
// card_num[k] are 0 and never drawn. Each row breaks between skills and spells.
// clang-format off
constexpr std::int32_t card_detail[slot_count][pool_max] = {
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
     200, 201, 206, 208, 209, 210, 214, 219},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 111,
     200, 202, 203, 205, 206, 207, 208, 211, 215, 219},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107,
     200, 201, 202, 203, 204, 205, 206, 207, 208, 209},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 109, 111,
     200, 201, 202, 203, 204, 205, 206, 207, 208, 209},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
     200, 201, 202, 203, 204, 205, 206, 207, 210},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 109, 111,
     200, 201, 202, 203, 204, 205, 206, 207},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 109,
     200, 201, 202, 203, 204, 205, 206, 207},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 108,
     200, 201, 202, 203, 204, 205, 206, 207, 208},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 108,
     200, 201, 202, 203, 204, 205, 206, 207, 215},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 109,
     200, 201, 202, 203, 204, 205, 206, 207, 208},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
     200, 202, 203, 205, 206, 207, 208, 209},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 109, 110,
     200, 201, 202, 203, 205, 206, 211, 212},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 108, 110,
     200, 201, 202, 203, 204, 205, 206, 211},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 111,
     200, 201, 202, 203, 206, 207, 209, 210},
    {0, 1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107,
     200, 201, 202, 203, 204, 205, 206, 207},
};
// clang-format on

constexpr int card_num[slot_count] = {25, 27, 24, 26, 25, 24, 23, 24, 24, 24, 25, 24, 24, 23, 22};
constexpr int skill_num[slot_count] = {11, 11, 8, 10, 10, 10, 9, 9, 9, 9, 11, 10, 10, 9, 8};
constexpr int spell_num[slot_count] = {8, 10, 10, 10, 9, 8, 8, 9, 9, 9, 8, 8, 8, 8, 8};

// Whether `id` is one of the first card_num[slot] entries of the slot's pool.
constexpr bool in_pool(int slot, int id)
{
    for (int i = 0; i < card_num[slot]; ++i)
        if (card_detail[slot][i] == id)
            return true;
    return false;
}

namespace detail {

// Every row must be laid out as the builder expects: sizes that add up, the
// base cards first, each group ascending within its id range, zeros after.
constexpr bool catalogue_is_sound()
{
    for (int k = 0; k < slot_count; ++k) {
        const auto& row = card_detail[k];
        const int skill_end = base_num + skill_num[k];
        if (card_num[k] != skill_end + spell_num[k] || card_num[k] > pool_max)
            return false;
        for (int i = 0; i < pool_max; ++i) {
            const std::int32_t id = row[i];
            bool ok = false;
            if (i < base_num)
                ok = id == i;
            else if (i < skill_end)
                ok = id >= skill_first && id < spell_first;
            else if (i < card_num[k])
                ok = id >= spell_first && id <= card_id_max;
            else
                ok = id == 0;
            if (!ok)
                return false;
            if (i > 0 && i < card_num[k] && row[i - 1] >= id)
                return false;
        }
    }
    return true;
}

} // namespace detail

static_assert(detail::catalogue_is_sound(), "card catalogue is malformed");

} // namespace redeck

#endif
