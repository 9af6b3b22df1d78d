// Dealing and writing the block must not touch the heap: this file counts
// every allocation the test program makes through operator new.
#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "deck/deck_builder.h"
#include "profile/deck_block.h"
#include "profile/profile_file.h"
#include "test_support.h"

namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }

namespace redeck::test {
namespace {

TEST(DeckBuilderTest, DealsWithoutTheHeap)
{
    deck_table deck{};
    deck_block block{};
    const long before = allocations;
    for (std::uint32_t seed = 0; seed < 1000; ++seed) {
        deal_decks(seed, deck);
        encode_deck_block(deck, block);
    }
    EXPECT_EQ(allocations - before, 0);
}

TEST(ProfileFileTest, WritesWithoutTheHeap)
{
    const temp_dir dir;
    const std::string path = dir / "profile";
    write_file(path, patterned(1000));
    deck_block block{};
    block.fill(20);

    const long before = allocations;
    const profile_status status = write_deck_block(path.c_str(), block);
    EXPECT_EQ(allocations - before, 0);
    EXPECT_EQ(status.fault, profile_fault::none);
}

} // namespace
} // namespace redeck::test
