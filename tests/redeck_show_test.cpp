// redeck-show: the listing format, the deck checks, and the program on real files.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/show.h"
#include "profile/deck_block.h"
#include "test_support.h"

namespace redeck::test {
namespace {

const std::string redeck_exe = REDECK_EXE;
const std::string show_exe = REDECK_SHOW_EXE;

// Gives the ids as the block would store them without passing through the encoder, so the listing
// tests do not depend on it.
stored_row stored(const deck_row& row)
{
    stored_row ids{};
    for (std::size_t j = 0; j < ids.size(); ++j)
        ids[j] = static_cast<std::uint16_t>(row[j]);
    return ids;
}

// `name` ends up in the test's name, so it must be unique among the cases and hold only letters,
// digits and underscores.
struct listing_case {
    const char* name;
    std::uint32_t seed;
    int slot;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const listing_case& c, std::ostream* os) { *os << c.name; }

class DeckListingTest : public testing::TestWithParam<listing_case> {};

// Lines written out by hand from the decks listed in data/known-decks.txt.
TEST_P(DeckListingTest, ListsEachGroupWithItsCopies)
{
    const listing_case& c = GetParam();
    deck_table deck{};
    deal_decks(c.seed, deck);
    EXPECT_EQ(deck_listing(c.slot, stored(deck[static_cast<std::size_t>(c.slot)])), c.line);
}

// The three parts hold base, skill and spell cards, with a dash for an empty part. A lone card has
// no count, and the counts of a line add up to 20: in the first, 8 + 6 + 6. The slot number is
// padded to two characters, which is why slot 10 has one space fewer.
INSTANTIATE_TEST_SUITE_P(
    DeckListingTest, DeckListingTest,
    testing::Values(
        listing_case{"all_groups", 5, 0, "slot  0: 1x4 5x4 | 102 107x3 108x2 | 201x4 210 219"},
        listing_case{"no_base_cards", 5, 4, "slot  4: - | 102x3 103x2 104x3 | 200x4 202x4 203x4"},
        listing_case{"spells_only", 5, 3,
                     "slot  3: - | - | 200x2 201x3 202x3 203 204x2 205x2 206 207x3 208x2 209"},
        listing_case{"base_only", 1700000037, 2, "slot  2: 0x4 1x4 2x3 3x2 4x4 5x3 | - | -"},
        listing_case{"two_digit_slot", 5, 10,
                     "slot 10: 0 2 3 4x2 | 100x2 102x2 103 105 106 107 | 200 202 203x2 206x2 208"}),
    [](const testing::TestParamInfo<listing_case>& info) { return info.param.name; });

TEST(DeckListingTest, FilesAForeignCardByItsNumberAndSortsAnyOrder)
{
    stored_row ids{};
    // Ten copies of 150 are followed by 65525 down to 65516. The listing must turn these round,
    // put 150 in the middle part by its number, and keep ids above 32767 positive.
    for (std::size_t j = 0; j < ids.size(); ++j)
        ids[j] = static_cast<std::uint16_t>(j < 10 ? 150 : 65535 - j);
    EXPECT_EQ(deck_listing(14, ids),
              "slot 14: - | 150x10 | 65516 65517 65518 65519 65520 65521 65522 65523 65524 65525");
}

TEST(CheckDeckTest, DealtDecksPassAndEachRuleIsCaught)
{
    deck_table deck{};
    deal_decks(5, deck);
    for (int k = 0; k < slot_count; ++k)
        EXPECT_EQ(check_deck(k, stored(deck[static_cast<std::size_t>(k)])).flaw, deck_flaw::none)
            << "slot " << k;

    // Slot 9 of seed 5: 0 0 0 4 4 4 4 100 100 100 201 201 201 202 202 202 202 203 203 203.
    const stored_row good = stored(deck[9]);
    stored_row ids = good;
    // Position 7 was the first 100. The change leaves the deck ascending and in its pool, so only
    // the copy rule breaks; `detail` is the count, 5.
    ids[7] = 4;
    deck_check c = check_deck(9, ids);
    EXPECT_EQ(c.flaw, deck_flaw::too_many_copies);
    EXPECT_EQ(c.card, 4);
    EXPECT_EQ(c.detail, 5);

    ids = good;
    ids[19] = 215; // in slot 8's pool, not slot 9's
    c = check_deck(9, ids);
    EXPECT_EQ(c.flaw, deck_flaw::not_in_pool);
    EXPECT_EQ(c.card, 215);

    ids = good;
    // The deck now starts 0 0 4 0, so `card` is the 0 that came too late and `detail` the 4 before
    // it.
    std::swap(ids[2], ids[3]);
    c = check_deck(9, ids);
    EXPECT_EQ(c.flaw, deck_flaw::not_ascending);
    EXPECT_EQ(c.card, 0);
    EXPECT_EQ(c.detail, 4);
}

// Writes a profile whose deck block holds the decks of `seed`.
bytes profile_for_seed(std::uint32_t seed)
{
    // 1500 bytes leave patterned data on both sides of the block, which covers 106 to 720.
    bytes file = patterned(1500);
    const bytes block = block_for_seed(seed);
    std::copy(block.begin(), block.end(), file.begin() + deck_block_offset);
    return file;
}

// Card ids of a listing line, expanded and in order.
std::vector<int> cards_of_line(const std::string& line)
{
    // Skips the slot number, which would otherwise be read as a card.
    std::istringstream words(line.substr(line.find(':') + 1));
    std::vector<int> ids;
    std::string w;
    while (words >> w) {
        if (w == "|" || w == "-")
            continue;
        const auto x = w.find('x');
        const int id = std::stoi(w.substr(0, x));
        // "107x3" gives 107 three times; "102" has no x and counts once.
        const int n = x == std::string::npos ? 1 : std::stoi(w.substr(x + 1));
        ids.insert(ids.end(), static_cast<std::size_t>(n), id);
    }
    return ids;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class RedeckShowTest : public testing::Test {
protected:
    // Runs redeck-show with `arguments`, under the programs of `prefix` if any.
    command_result show(const args& arguments, args prefix = {}, const std::string& out = "")
    {
        // The prefix programs come first on the command line, as in `timeout 20 redeck-show fifo`.
        // The program runs inside the scratch folder, so tests can pass bare file names and find
        // the same names in its messages.
        prefix.push_back(show_exe);
        prefix.insert(prefix.end(), arguments.begin(), arguments.end());
        return run(prefix, dir.path(), out);
    }

    temp_dir dir;
};

TEST_F(RedeckShowTest, ListsTheDecksRedeckDealt)
{
    const std::string profile = dir / "profile";
    write_file(profile, patterned(1000));
    // The decks depend on the clock, so the expected cards are taken from the bytes redeck left in
    // the file.
    ASSERT_EQ(run({redeck_exe, "profile"}, dir.path()).status, 0);
    const bytes dealt = read_file(profile);

    const command_result r = show({"profile"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(profile), dealt) << "redeck-show changed the file";

    deck_block block{};
    std::copy(dealt.begin() + deck_block_offset, dealt.begin() + deck_block_end, block.begin());
    deck_records records{};
    decode_deck_block(block, records);
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(slot_count));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        char head[32];
        std::snprintf(head, sizeof head, "slot %2zu: ", k);
        EXPECT_EQ(lines[k].rfind(head, 0), 0U) << lines[k];
        EXPECT_EQ(cards_of_line(lines[k]),
                  std::vector<int>(records[k].ids.begin(), records[k].ids.end()))
            << lines[k];
    }
}

TEST_F(RedeckShowTest, ReadsAFileItCannotWrite)
{
    const std::string profile = dir / "profile";
    write_file(profile, profile_for_seed(5));
    make_read_only(profile);
    args prefix;
    // Root may ignore permission bits, so `prefix` is filled with programs that drop root where
    // needed, or the test is skipped with a reason.
    if (const std::string skip = without_root(prefix); !skip.empty())
        GTEST_SKIP() << skip;
    const command_result r = show({"profile"}, prefix);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).at(0), "slot  0: 1x4 5x4 | 102 107x3 108x2 | 201x4 210 219");
    make_writable(profile);
}

// A change made by hand to a deck block: card `position` of `slot` becomes
// `value`; position -1 is the record's count byte.
struct breakage {
    int slot;
    int position;
    std::uint16_t value;
};

// The order of `breaks` does not matter to the output: two_broken_decks changes slot 14 before
// slot 9 but expects slot 9 first.
struct broken_case {
    const char* name;
    std::vector<breakage> breaks;
    std::vector<std::string> reasons; // one per broken deck, in slot order
};

void PrintTo(const broken_case& c, std::ostream* os) { *os << c.name; }

// On the decks of seed 5 (see data/known-decks.txt).
const broken_case broken_cases[] = {
    {"foreign_card", {{4, 7, 150}}, {"slot 4: card 150 is not in this slot's pool"}},
    {"card_of_another_slot", {{0, 13, 111}}, {"slot 0: card 111 is not in this slot's pool"}},
    {"wrong_count_byte", {{7, -1, 19}}, {"slot 7: count byte is 19, not 20"}},
    {"out_of_order",
     {{2, 0, 101}, {2, 1, 4}},
     {"slot 2: cards are not in ascending order: 4 follows 101"}},
    {"fifth_copy", {{9, 7, 4}}, {"slot 9: card 4 is held 5 times, more than 4"}},
    {"two_broken_decks",
     {{14, -1, 0}, {9, 7, 4}},
     {"slot 9: card 4 is held 5 times, more than 4", "slot 14: count byte is 0, not 20"}},
};

class RedeckShowBrokenTest : public RedeckShowTest,
                             public testing::WithParamInterface<broken_case> {};

TEST_P(RedeckShowBrokenTest, ReportsEachBrokenDeckForItsSlot)
{
    bytes file = profile_for_seed(5);
    for (const breakage& b : GetParam().breaks) {
        // A record is a count byte and twenty two-byte ids, 41 bytes in all. For slot 9, position
        // 7, the record starts at 106 + 9 * 41 = 475 and the id at 475 + 1 + 14 = 490.
        const std::size_t record =
            deck_block_offset + deck_record_size * static_cast<std::size_t>(b.slot);
        if (b.position < 0)
            file[record] = static_cast<std::uint8_t>(b.value);
        else
            store_le16(&file[record + 1 + card_id_size * static_cast<std::size_t>(b.position)],
                       b.value);
    }
    const std::string profile = dir / "profile";
    write_file(profile, file);

    const command_result r = show({"profile"});
    EXPECT_EQ(r.status, 1);
    std::string expected;
    for (const std::string& reason : GetParam().reasons)
        expected += "redeck-show: profile: " + reason + "\n";
    EXPECT_EQ(r.err, expected);
    // A broken deck sets the exit status but does not stop the listing: all 15 lines are still
    // printed.
    EXPECT_EQ(lines_of(r.out).size(), static_cast<std::size_t>(slot_count));
    EXPECT_EQ(read_file(profile), file);
}

INSTANTIATE_TEST_SUITE_P(RedeckShowTest, RedeckShowBrokenTest, testing::ValuesIn(broken_cases),
                         [](const testing::TestParamInfo<broken_case>& info) {
                             return info.param.name;
                         });

TEST_F(RedeckShowTest, ShowsTheForeignCardInTheListing)
{
    bytes file = profile_for_seed(5);
    // Slot 4 starts with 102x3 103x2 104x3, so position 7 is the last 104. Its count drops to two
    // and 150 appears after it.
    store_le16(&file[deck_block_offset + deck_record_size * 4 + 1 + card_id_size * 7], 150);
    write_file(dir / "profile", file);
    const command_result r = show({"profile"});
    EXPECT_EQ(lines_of(r.out).at(4), "slot  4: - | 102x3 103x2 104x2 150 | 200x4 202x4 203x4");
}

TEST_F(RedeckShowTest, ReportsAListingThatCannotBeWritten)
{
    // Writes to /dev/full fail with ENOSPC. A buffered listing may meet that only when it is
    // flushed, so success has to wait for the flush.
    if (!exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    write_file(dir / "profile", profile_for_seed(5));
    const command_result r = show({"profile"}, {}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "redeck-show: stdout: No space left on device\n");
}

struct unreadable_case {
    const char* name;
    args arguments;
    int status;
    const char* err;
};

void PrintTo(const unreadable_case& c, std::ostream* os) { *os << c.name; }

class RedeckShowUnreadableTest : public RedeckShowTest,
                                 public testing::WithParamInterface<unreadable_case> {};

TEST_P(RedeckShowUnreadableTest, PrintsOneLineAndNoListing)
{
    const unreadable_case& c = GetParam();
    // One byte less than the 721 a deck block needs.
    write_file(dir / "short", patterned(720));
    std::filesystem::create_directory(dir / "folder");
    args prefix;
    // Opening a FIFO to read can wait for a writer without end; timeout would cut that off, and
    // its own exit status would fail the check below.
    if (c.arguments == args{"fifo"}) {
        if (const std::string skip = make_fifo(dir / "fifo"); !skip.empty())
            GTEST_SKIP() << skip;
        prefix = {"timeout", "20"}; // a FIFO must be refused, not waited on
    }
    // Taken after the setup, so only what redeck-show itself creates would show.
    const auto before = dir.entries();

    const command_result r = show(c.arguments, prefix);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(dir / "short"), patterned(720));
    EXPECT_EQ(dir.entries(), before);
}

// A file that cannot be listed gives status 1, a wrong argument count 2. two_arguments names the
// short file twice and still expects the usage line, so the count must be judged before a file is
// looked at.
INSTANTIATE_TEST_SUITE_P(
    RedeckShowTest, RedeckShowUnreadableTest,
    testing::Values(
        unreadable_case{
            "missing", {"missing"}, 1, "redeck-show: missing: No such file or directory\n"},
        unreadable_case{"directory", {"folder"}, 1, "redeck-show: folder: Is a directory\n"},
        unreadable_case{"fifo", {"fifo"}, 1, "redeck-show: fifo: not a regular file\n"},
        unreadable_case{"short",
                        {"short"},
                        1,
                        "redeck-show: short: file is 720 bytes, too short for a deck block (721 "
                        "bytes)\n"},
        unreadable_case{"no_argument", {}, 2, "usage: redeck-show PROFILE\n"},
        unreadable_case{"two_arguments", {"short", "short"}, 2, "usage: redeck-show PROFILE\n"}),
    [](const testing::TestParamInfo<unreadable_case>& info) { return info.param.name; });

} // namespace
} // namespace redeck::test
