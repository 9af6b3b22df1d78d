/*
 * Reads the deck block of one profile, splits it into records, then lists and checks them slot by
 * slot. A deck's line goes to `out` before its fault goes to `err`, so a broken deck is still
 * shown. One bad deck does not end the loop; it only turns the final status into failure.
 */
#include "app/show.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/report.h"
#include "profile/deck_block.h"
#include "profile/profile_file.h"

namespace redeck {

namespace {

constexpr const char* program = "redeck-show";

// Ids come straight from the file, so a value in no pool still gets a group: 50 counts as base,
// 65535 as spell. The result never falls as ids rise, which deck_listing relies on.
int group_of(std::uint16_t id)
{
    if (id < skill_first)
        return 0;
    return id < spell_first ? 1 : 2;
}

std::string flaw_reason(const deck_record& record, const deck_check& check)
{
    // A wrong count byte outranks a card flaw: a record with both is reported for its count alone.
    if (record.count != punk)
        return "count byte is " + std::to_string(record.count) + ", not " + std::to_string(punk);
    switch (check.flaw) {
    case deck_flaw::none:
        break;
    case deck_flaw::not_in_pool:
        return "card " + std::to_string(check.card) + " is not in this slot's pool";
    case deck_flaw::not_ascending:
        return "cards are not in ascending order: " + std::to_string(check.card) + " follows " +
               std::to_string(check.detail);
    case deck_flaw::too_many_copies:
        return "card " + std::to_string(check.card) + " is held " + std::to_string(check.detail) +
               " times, more than " + std::to_string(max_copies);
    }
    return "";
}

} // namespace

std::string deck_listing(int slot, const stored_row& ids)
{
    // Sorting a copy brings equal ids and whole groups together, while check_deck still sees the
    // order in the file.
    stored_row sorted = ids;
    std::sort(sorted.begin(), sorted.end());

    char head[32];
    std::snprintf(head, sizeof head, "slot %2d:", slot);
    std::string line = head;
    std::size_t j = 0;
    for (int group = 0; group < 3; ++group) {
        if (group > 0)
            line += " |";
        const std::size_t group_start = j;
        while (j < sorted.size() && group_of(sorted[j]) == group) {
            // Ids 2 2 3 give runs of 2 and 1, printed as " 2x2 3".
            std::size_t end = j + 1;
            while (end < sorted.size() && sorted[end] == sorted[j])
                ++end;
            line += ' ' + std::to_string(sorted[j]);
            if (end - j > 1)
                line += 'x' + std::to_string(end - j);
            j = end;
        }
        // No id fell in this group, so a dash keeps its place.
        if (j == group_start)
            line += " -";
    }
    return line;
}

exit_status run_show(const char* path, std::FILE* out, std::FILE* err)
{
    deck_block block{};
    const profile_status status = read_deck_block(path, block);
    if (status.fault != profile_fault::none) {
        report(err, program, path, profile_reason(status).text);
        return exit_failure;
    }
    deck_records records{};
    decode_deck_block(block, records);

    exit_status result = exit_ok;
    for (int k = 0; k < slot_count; ++k) {
        const deck_record& record = records[static_cast<std::size_t>(k)];
        std::fprintf(out, "%s\n", deck_listing(k, record.ids).c_str());
        const deck_check check = check_deck(k, record.ids);
        if (record.count != punk || check.flaw != deck_flaw::none) {
            const std::string reason =
                "slot " + std::to_string(k) + ": " + flaw_reason(record, check);
            report(err, program, path, reason.c_str());
            result = exit_failure;
        }
    }
    // Output is buffered, so a write error may show only at the flush; a listing cut short must
    // not exit with success.
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        report(err, program, "stdout", std::strerror(errno));
        return exit_failure;
    }
    return result;
}

} // namespace redeck
