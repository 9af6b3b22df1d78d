/*
 * Checks the random source, the card pools and the decks dealt from a seed. Dealing is tested in
 * two ways: against listed decks for three seeds, and against general rules over thousands of
 * seeds, where expect_sound_deck judges each deck by the mode that deal_decks returned for its
 * slot. The seeds are fixed, so a failure repeats on the next run.
 */
#include "deck/deck_builder.h"

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace redeck {
namespace {

TEST(RandomSourceTest, FirstDrawsAfterSeedingAreKnown)
{
    random_source rs{};
    seed_random(rs, 0);
    EXPECT_EQ(draw(rs), 38);
    // 38 is the upper half of this state: 2531011 / 65536 is 38.6.
    EXPECT_EQ(rs.state, 2531011U);
    seed_random(rs, 1);
    EXPECT_EQ(draw(rs), 41);
}

TEST(RandomSourceTest, SeedsDifferingInBit31DealTheSameDecks)
{
    for (const std::uint32_t seed : {0U, 5U, 12345U, 1700000037U, 0x7FFFFFFFU}) {
        random_source a{};
        random_source b{};
        seed_random(a, seed);
        // Only bit 31 differs, so 5 is paired with 2147483653, which is also one of the known
        // deals.
        seed_random(b, seed ^ 0x80000000U);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(draw(a), draw(b)) << "seed " << seed << ", draw " << i;

        deck_table da{};
        deck_table db{};
        deal_decks(seed, da);
        deal_decks(seed ^ 0x80000000U, db);
        EXPECT_EQ(da, db) << "seed " << seed;
    }
}

TEST(CatalogueTest, FirstPoolIsAsDocumented)
{
    const std::vector<int> pool0 = {0,   1,   2,   3,   4,   5,   100, 101, 102,
                                    103, 104, 105, 106, 107, 108, 109, 110, 200,
                                    201, 206, 208, 209, 210, 214, 219, 0,   0};
    // The whole row of 27 is compared, with the two zeros at its end, although 0 is also its first
    // card.
    EXPECT_EQ(std::vector<int>(std::begin(card_detail[0]), std::end(card_detail[0])), pool0);
    EXPECT_FALSE(in_pool(0, 111));
    EXPECT_FALSE(in_pool(0, 202));
    // Card 111 is missing from pool 0 but present here, so in_pool must go by the slot and not by
    // the id alone.
    EXPECT_TRUE(in_pool(1, 111));
}

// Known answers: the decks each seed deals, as listed in data/known-decks.txt.
struct known_deal {
    std::array<std::string, slot_count> modes;
    deck_table deck;
};

std::map<std::uint32_t, known_deal> load_known_deals()
{
    // A file that cannot be opened gives an empty map, which the test reports as a seed with no
    // decks.
    std::ifstream in(REDECK_TEST_DATA "/known-decks.txt");
    std::map<std::uint32_t, known_deal> deals;
    known_deal* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        if (line.rfind("seed ", 0) == 0) {
            std::string word;
            std::uint32_t seed = 0;
            words >> word >> seed;
            // The pointer stays good while seeds are added, because std::map does not move its
            // entries.
            current = &deals[seed];
            continue;
        }
        int slot = 0;
        words >> slot;
        // Lines ahead of the first seed line, or for a slot out of range, are dropped.
        if (current == nullptr || slot < 0 || slot >= slot_count)
            continue;
        const auto k = static_cast<std::size_t>(slot);
        words >> current->modes[k];
        for (auto& id : current->deck[k])
            words >> id;
    }
    return deals;
}

class KnownDealTest : public testing::TestWithParam<std::uint32_t> {};

TEST_P(KnownDealTest, DealsTheListedDecks)
{
    const auto deals = load_known_deals();
    const auto it = deals.find(GetParam());
    // Fatal, because `it` is dereferenced below.
    ASSERT_NE(it, deals.end()) << "no decks listed for this seed";

    deck_table deck{};
    const auto draws = deal_decks(GetParam(), deck);
    for (std::size_t k = 0; k < slot_count; ++k) {
        EXPECT_EQ(draw_mode_name(draws[k].mode), it->second.modes[k]) << "slot " << k;
        EXPECT_EQ(deck[k], it->second.deck[k]) << "slot " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(DeckBuilderTest, KnownDealTest,
                         testing::Values(5U, 2147483653U, 1700000037U),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                             return "seed_" + std::to_string(info.param);
                         });

bool is_base(int id) { return id >= 0 && id < base_num; }
bool is_skill(int id) { return id >= skill_first && id < spell_first; }
bool is_spell(int id) { return id >= spell_first && id <= card_id_max; }

// Checks one dealt deck against the rules every deck and its mode obey.
void expect_sound_deck(std::uint32_t seed, int slot, const deck_row& row, deck_draw how)
{
    SCOPED_TRACE("seed " + std::to_string(seed) + ", slot " + std::to_string(slot) + ", " +
                 draw_mode_name(how.mode));
    std::map<int, int> copies;
    for (std::size_t j = 0; j < row.size(); ++j) {
        const int id = row[j];
        ASSERT_TRUE(in_pool(slot, id)) << "card " << id << " at position " << j;
        // Equal neighbours pass, since a deck may hold several copies of a card.
        if (j > 0) {
            ASSERT_LE(row[j - 1], id) << "not ascending at position " << j;
        }
        ++copies[id];
    }
    for (const auto& [id, n] : copies) {
        ASSERT_LE(n, max_copies) << "card " << id;
        switch (how.mode) {
        case draw_mode::base_only:
            ASSERT_TRUE(is_base(id)) << "card " << id;
            break;
        case draw_mode::skill_pairs:
            ASSERT_TRUE(is_skill(id)) << "card " << id;
            // Cards come in twos here, so with at most four copies an odd count means half a pair
            // was placed.
            ASSERT_TRUE(n == 2 || n == 4) << "card " << id << " held " << n << " times";
            break;
        case draw_mode::spell_only:
            ASSERT_TRUE(is_spell(id)) << "card " << id;
            break;
        case draw_mode::any_card:
        case draw_mode::card_runs:
            break;
        }
    }
    if (how.mode == draw_mode::card_runs) {
        // A cut run still placed at least one card, so fewer than max_copies can be dropped.
        ASSERT_TRUE(how.dropped >= 0 && how.dropped < max_copies) << how.dropped;
    } else {
        ASSERT_EQ(how.dropped, 0);
    }
}

std::vector<std::uint32_t> many_seeds()
{
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t s = 0; s < 5000; ++s)
        seeds.push_back(s);
    // The product wraps modulo 2^32 and scatters the seeds: i = 2 gives 1013904226.
    for (std::uint32_t i = 1; i <= 2000; ++i)
        seeds.push_back(i * 2654435761U);
    seeds.push_back(0xFFFFFFFFU);
    return seeds;
}

TEST(DeckBuilderTest, EveryDeckIsSoundOverManySeeds)
{
    std::array<long, draw_mode_count> mode_counts{};
    long cut_runs = 0;
    long decks = 0;
    for (const std::uint32_t seed : many_seeds()) {
        deck_table deck{};
        for (auto& row : deck)
            row.fill(-1); // a position left unfilled shows as a card outside every pool
        const auto draws = deal_decks(seed, deck);
        for (int k = 0; k < slot_count; ++k) {
            const auto how = draws[static_cast<std::size_t>(k)];
            expect_sound_deck(seed, k, deck[static_cast<std::size_t>(k)], how);
            // An ASSERT in the helper leaves only the helper, so the loop has to stop itself at
            // the first bad deck.
            if (HasFatalFailure())
                return;
            ++mode_counts[static_cast<std::size_t>(how.mode)];
            cut_runs += how.dropped > 0 ? 1 : 0;
            ++decks;
        }
    }

    // The roll gives the modes 10, 81, 3, 3 and 3 rolls of 100.
    const std::array<double, draw_mode_count> share = {0.10, 0.81, 0.03, 0.03, 0.03};
    for (std::size_t m = 0; m < draw_mode_count; ++m) {
        const double seen = static_cast<double>(mode_counts[m]) / static_cast<double>(decks);
        // With 7001 seeds and 15 slots there are 105015 decks; the standard deviation of a 0.10
        // share is then about 0.0009, well inside the margin.
        EXPECT_NEAR(seen, share[m], 0.005) << draw_mode_name(static_cast<draw_mode>(m));
    }
    // Without a cut run, the bound on `dropped` would have been tested on zeros alone.
    EXPECT_GT(cut_runs, 0) << "no card_runs deck had its last run cut";
}

TEST(DeckBuilderTest, SameSeedSameDecks)
{
    deck_table a{};
    deck_table b{};
    deal_decks(1700000037U, a);
    deal_decks(1700000037U, b);
    EXPECT_EQ(a, b);
    deal_decks(1700000038U, b);
    EXPECT_NE(a, b);
}

} // namespace
} // namespace redeck
