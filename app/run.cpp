#include "app/run.h"

#include <csignal>
#include <cstdint>
#include <ctime>

#include "app/report.h"
#include "deck/deck_builder.h"
#include "profile/deck_block.h"
#include "profile/profile_file.h"

namespace redeck {

namespace {

// The seed for a run: the clock in whole seconds since 1970, low 32 bits.
std::uint32_t clock_seed()
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
}

} // namespace

exit_status run_redeck(const char* path, std::FILE* err)
{
#ifdef SIGXFSZ
    // Past a file-size limit a write must fail and be undone, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    deck_table deck{};
    deal_decks(clock_seed(), deck);
    deck_block block{};
    encode_deck_block(deck, block);

    const profile_status status = write_deck_block(path, block);
    if (status.fault == profile_fault::none)
        return exit_ok;
    report(err, "redeck", path, profile_reason(status).text);
    return exit_failure;
}

} // namespace redeck
