// The run sequence of redeck-show: list the decks of a profile and check them.
#ifndef REDECK_APP_SHOW_H
#define REDECK_APP_SHOW_H

#include <cstdio>
#include <string>

#include "app/exit_status.h"
#include "deck/deck_builder.h"

namespace redeck {

// One line of the listing, without its newline, e.g.
// "slot  0: 2x2 3x4 4x4 | 100x3 106x4 110 | 214x2".
std::string deck_listing(int slot, const stored_row& ids);

// Lists the fifteen decks of the profile at `path` on `out` and reports each
// deck that breaks the deck rules on `err`. Never writes to the file.
exit_status run_show(const char* path, std::FILE* out, std::FILE* err);

} // namespace redeck

#endif
