// How long dealing takes, and how long the whole write path and the whole
// run take beside the least a program could do.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "deck/deck_builder.h"
#include "profile/deck_block.h"
#include "profile/profile_file.h"

namespace {

using namespace redeck;

// A scratch profile of 4 KiB, removed at the end of the benchmark.
class scratch_profile {
public:
    // mkstemp fills in the X's of path_ in place, so path_ ends up naming the real file. The
    // descriptor is closed again because the measured code opens the file by path.
    scratch_profile()
    {
        const char* tmp = std::getenv("TMPDIR");
        path_ = std::string(tmp != nullptr ? tmp : "/tmp") + "/redeck-bench-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        // 4096 bytes reach past deck_block_end (721), so a block fits without growing the file.
        static const char zeros[4096] = {};
        if (fd < 0 || ::write(fd, zeros, sizeof zeros) != static_cast<ssize_t>(sizeof zeros) ||
            ::close(fd) != 0)
            std::abort();
    }
    ~scratch_profile() { ::unlink(path_.c_str()); }
    // A copy would unlink the same file a second time.
    scratch_profile(const scratch_profile&) = delete;
    scratch_profile& operator=(const scratch_profile&) = delete;

    [[nodiscard]] const char* path() const { return path_.c_str(); }

private:
    std::string path_;
};

void DealFifteenDecks(benchmark::State& state)
{
    // The seed moves on with every iteration, so the time averages over many deals and draw modes,
    // yet each run starts from the same seed.
    std::uint32_t seed = 1700000000U;
    deck_table deck{};
    for (auto _ : state) {
        deal_decks(seed++, deck);
        // Makes the compiler treat the deck as used, so the dealing is not optimised away.
        benchmark::DoNotOptimize(deck);
    }
}
BENCHMARK(DealFifteenDecks);

void DealAndEncodeBlock(benchmark::State& state)
{
    std::uint32_t seed = 1700000000U;
    deck_table deck{};
    deck_block block{};
    for (auto _ : state) {
        deal_decks(seed++, deck);
        encode_deck_block(deck, block);
        benchmark::DoNotOptimize(block);
    }
}
BENCHMARK(DealAndEncodeBlock);

void WriteDeckBlock(benchmark::State& state)
{
    // The file and the block are made before the loop, so their cost is not timed.
    const scratch_profile profile;
    deck_table deck{};
    deal_decks(1700000000U, deck);
    deck_block block{};
    encode_deck_block(deck, block);
    for (auto _ : state)
        if (write_deck_block(profile.path(), block).fault != profile_fault::none)
            state.SkipWithError("write_deck_block failed");
}
// Time spent waiting for the disk is not CPU time, so the wall clock is what counts.
BENCHMARK(WriteDeckBlock)->UseRealTime();

// The floor for WriteDeckBlock within one process: open, a single pwrite of the same size at the
// same offset, fsync and close.
void MinimalWrite(benchmark::State& state)
{
    const scratch_profile profile;
    const deck_block block{};
    for (auto _ : state) {
        const int fd = ::open(profile.path(), O_WRONLY);
        if (fd < 0 ||
            ::pwrite(fd, block.data(), block.size(), deck_block_offset) !=
                static_cast<ssize_t>(block.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0)
            state.SkipWithError("minimal write failed");
    }
}
BENCHMARK(MinimalWrite)->UseRealTime();

// Starts `program` on a scratch profile and waits for it, as a user's shell would.
void run_program(benchmark::State& state, const char* program)
{
    const scratch_profile profile;
    // posix_spawn wants a null-terminated array of non-const pointers, hence the casts.
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(profile.path()), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0 ||
            ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the program failed");
    }
}

void RunRedeck(benchmark::State& state) { run_program(state, REDECK_EXE); }
// The work happens in a child process, whose CPU time the benchmark's own thread does not show.
BENCHMARK(RunRedeck)->UseRealTime();

void RunMinimalWriter(benchmark::State& state) { run_program(state, MINIMAL_WRITE_EXE); }
BENCHMARK(RunMinimalWriter)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
