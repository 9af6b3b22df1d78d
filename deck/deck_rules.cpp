/*
 * Tests a stored row in three passes, pool, order and copies, and returns at the first flaw found.
 */
#include "deck/deck_builder.h"

namespace redeck {

deck_check check_deck(int slot, const stored_row& ids)
{
    for (const std::uint16_t id : ids)
        if (!in_pool(slot, id))
            return {deck_flaw::not_in_pool, id, 0};
    // Equal neighbours pass, since copies are allowed.
    for (std::size_t j = 1; j < ids.size(); ++j)
        if (ids[j] < ids[j - 1])
            return {deck_flaw::not_ascending, ids[j], ids[j - 1]};
    // Ascending, so the copies of a card stand together.
    for (std::size_t j = 0; j < ids.size();) {
        std::size_t end = j + 1;
        while (end < ids.size() && ids[end] == ids[j])
            ++end;
        // Five cards of id 3 give end - j = 5 and fail; four pass.
        if (end - j > max_copies)
            return {deck_flaw::too_many_copies, ids[j], static_cast<int>(end - j)};
        j = end;
    }
    return {deck_flaw::none, 0, 0};
}

} // namespace redeck
