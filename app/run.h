// The run sequence of redeck: deal fresh decks and write them into a profile.
#ifndef REDECK_APP_RUN_H
#define REDECK_APP_RUN_H

#include <cstdio>

#include "app/exit_status.h"

namespace redeck {

// Deals fifteen decks from the clock's seed and writes them into the profile
// at `path`. Prints nothing on success; on failure prints one line,
// "redeck: PATH: reason", on `err`.
exit_status run_redeck(const char* path, std::FILE* err);

} // namespace redeck

#endif
