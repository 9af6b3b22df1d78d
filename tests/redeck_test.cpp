// The whole program, run on real files in a scratch folder.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "profile/deck_block.h"
#include "test_support.h"

namespace redeck::test {
namespace {

const std::string redeck_exe = REDECK_EXE;

// redeck seeds its decks with the clock's second, so tests read the same clock before and after a
// run and accept the decks of any second between.
std::uint32_t now() { return static_cast<std::uint32_t>(std::time(nullptr)); }

bytes block_of(const bytes& file)
{
    // The file must hold at least 721 bytes, since these iterators are not checked against its
    // end.
    return {file.begin() + deck_block_offset, file.begin() + deck_block_end};
}

// What the file must look like after redeck wrote the decks of some second in
// [before, after]: the old bytes everywhere but the block.
void expect_dealt(const bytes& old, const bytes& content, std::uint32_t before, std::uint32_t after)
{
    // Fatal, because the three-iterator std::equal below relies on `content` being as long as
    // `old`.
    ASSERT_EQ(content.size(), old.size());
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + deck_block_offset, content.begin()))
        << "bytes before the deck block changed";
    EXPECT_TRUE(
        std::equal(old.begin() + deck_block_end, old.end(), content.begin() + deck_block_end))
        << "bytes after the deck block changed";
    const bytes block = block_of(content);
    // A run that crosses a second boundary leaves two or more candidates; a run within one second
    // leaves just one.
    for (std::uint32_t seed = before; seed <= after; ++seed)
        if (block == block_for_seed(seed))
            return;
    ADD_FAILURE() << "the block is not the one dealt for any second from " << before << " to "
                  << after;
}

class RedeckTest : public testing::Test {
protected:
    // Runs redeck with `arguments`, under the programs of `prefix` if any.
    command_result redeck(const args& arguments, args prefix = {})
    {
        // Builds the command as prefix, program, arguments, so that `timeout` or `strace` starts
        // redeck itself.
        prefix.push_back(redeck_exe);
        prefix.insert(prefix.end(), arguments.begin(), arguments.end());
        return run(prefix, dir.path());
    }

    temp_dir dir;
};

class RedeckSizeTest : public RedeckTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(RedeckSizeTest, WritesTheDecksOfTheClockSecondAndNothingElse)
{
    const std::string profile = dir / "profile.dat";
    const bytes old = patterned(GetParam());
    write_file(profile, old);

    const std::uint32_t before = now();
    const command_result r = redeck({profile});
    const std::uint32_t after = now();

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    expect_dealt(old, read_file(profile), before, after);
    // Exactly one entry means no temporary or backup file was left behind.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"profile.dat"});
}

// 721 bytes is the smallest size accepted: the block starts at 106, takes 15 * 41 = 615 bytes and
// ends with the file, so nothing follows it. The larger sizes have bytes after the block that must
// survive.
INSTANTIATE_TEST_SUITE_P(RedeckTest, RedeckSizeTest, testing::Values(721, 4096, 1 << 20),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::to_string(info.param) + "_bytes";
                         });

TEST_F(RedeckTest, KeepsTheSameFileThroughLinks)
{
#ifdef _WIN32
    GTEST_SKIP() << "inodes, owners and symbolic links are checked on POSIX systems";
#else
    const std::string profile = dir / "profile.dat";
    const bytes old = patterned(2048);
    write_file(profile, old);
    // Mode 0640 is unlikely to be what a newly created file would get, so a replacement file would
    // show in the mode check.
    ASSERT_EQ(::chmod(profile.c_str(), 0640), 0);
    // A second hard link tells writing in place from replacing: a new file renamed over
    // profile.dat would leave this name on the old inode with the old decks.
    ASSERT_EQ(::link(profile.c_str(), (dir / "hard").c_str()), 0);
    ASSERT_EQ(::symlink("profile.dat", (dir / "soft").c_str()), 0);
    struct stat st_before {};
    ASSERT_EQ(::stat(profile.c_str(), &st_before), 0);

    const std::uint32_t before = now();
    const command_result r = redeck({"soft"});
    const std::uint32_t after = now();
    ASSERT_EQ(r.status, 0) << r.err;

    struct stat st {};
    ASSERT_EQ(::lstat((dir / "soft").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the symbolic link was replaced";
    ASSERT_EQ(::stat(profile.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, st_before.st_ino);
    // profile.dat and hard are the two names; a symbolic link is not counted.
    EXPECT_EQ(st.st_nlink, 2U);
    EXPECT_EQ(st.st_mode, st_before.st_mode);
    EXPECT_EQ(st.st_uid, st_before.st_uid);
    EXPECT_EQ(st.st_gid, st_before.st_gid);
    expect_dealt(old, read_file(dir / "hard"), before, after);
    EXPECT_EQ((std::vector<std::string>{"hard", "profile.dat", "soft"}), dir.entries());
#endif
}

TEST_F(RedeckTest, TwoRunsInOneSecondWriteTheSameDecks)
{
    write_file(dir / "a", patterned(1000));
    // The two files start out different, so equal blocks afterwards can come only from the shared
    // second.
    write_file(dir / "b", bytes(1000, 0));
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::uint32_t before = now();
        ASSERT_EQ(redeck({"a"}).status, 0);
        ASSERT_EQ(redeck({"b"}).status, 0);
        const std::uint32_t after = now();
        if (before != after)
            continue; // the second turned between the runs; try again
        EXPECT_EQ(block_of(read_file(dir / "a")), block_of(read_file(dir / "b")));
        EXPECT_EQ(block_of(read_file(dir / "a")), block_for_seed(before));
        return;
    }
    // A slow machine says nothing about the decks, so five failed attempts skip the test and do
    // not fail it.
    GTEST_SKIP() << "could not fit two runs into one second";
}

struct usage_case {
    const char* name;
    args arguments;
};

void PrintTo(const usage_case& c, std::ostream* os) { *os << c.name; }

class RedeckUsageTest : public RedeckTest, public testing::WithParamInterface<usage_case> {};

TEST_P(RedeckUsageTest, WrongArgumentCountPrintsUsageAndTouchesNothing)
{
    write_file(dir / "p", patterned(1000));
    const command_result r = redeck(GetParam().arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "usage: redeck PROFILE\n");
    EXPECT_EQ(read_file(dir / "p"), patterned(1000));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"p"});
}

// In two_arguments p is a usable profile and q does not exist: p must stay as it was and q must
// not appear, so the count has to be judged before a path is opened.
INSTANTIATE_TEST_SUITE_P(RedeckTest, RedeckUsageTest,
                         testing::Values(usage_case{"no_argument", {}},
                                         usage_case{"two_arguments", {"p", "q"}},
                                         usage_case{"three_arguments", {"p", "p", "p"}}),
                         [](const testing::TestParamInfo<usage_case>& info) {
                             return info.param.name;
                         });

// A file that redeck must refuse before writing anything. `setup` makes it at
// `path` in the scratch folder and returns an empty string, or a reason to
// skip; `prefix` runs redeck under other programs, to change its conditions.
struct refusal_case {
    const char* name;
    // `path` arrives as "profile" in the scratch folder, and setup may point it elsewhere, as the
    // device and read_only_file_system cases do.
    std::function<std::string(const temp_dir& dir, std::string& path, args& prefix)> setup;
    std::string reason;
    // Also called when setup asks for a skip, so it must cope with a setup that stopped halfway.
    std::function<void(const std::string& path)> cleanup = [](const std::string&) {};
};

void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

std::string make_file(const std::string& path, std::size_t size)
{
    write_file(path, patterned(size));
    return "";
}

// Runs a command of the test's own, for a change that needs a system tool.
bool system_tool(const args& argv)
{
    // The tool gets its own folder, so what it may leave there does not disturb the entries
    // compared by the test.
    temp_dir cwd;
    return have_program(argv[0]) && run(argv, cwd.path()).status == 0;
}

const refusal_case refusal_cases[] = {
    {"missing", [](const temp_dir&, std::string&, args&) { return std::string(); },
     "No such file or directory"},
    {"dangling_link",
     [](const temp_dir& d, std::string& path, args&) { return make_symlink(d / "nowhere", path); },
     "No such file or directory"},
    {"directory",
     [](const temp_dir&, std::string& path, args&) {
         std::filesystem::create_directory(path);
         return std::string();
     },
     "Is a directory"},
    {"fifo",
     [](const temp_dir&, std::string& path, args& prefix) {
         prefix = {"timeout", "20"}; // a FIFO must be refused, not waited on
         return make_fifo(path);
     },
     "not a regular file"},
    {"device",
     [](const temp_dir&, [[maybe_unused]] std::string& path, args&) -> std::string {
#ifdef _WIN32
         return "devices are tested on POSIX systems";
#else
         // /dev/null accepts writes and discards them, so a refusal has to come from the file's
         // type, as the expected reason says.
         path = "/dev/null";
         return "";
#endif
     },
     "not a regular file"},
    {"empty", [](const temp_dir&, std::string& path, args&) { return make_file(path, 0); },
     "file is 0 bytes, too short for a deck block (721 bytes)"},
    {"shorter_than_block_start",
     [](const temp_dir&, std::string& path, args&) { return make_file(path, 105); },
     "file is 105 bytes, too short for a deck block (721 bytes)"},
    {"one_byte_short",
     [](const temp_dir&, std::string& path, args&) { return make_file(path, 720); },
     "file is 720 bytes, too short for a deck block (721 bytes)"},
    {"not_writable",
     [](const temp_dir&, std::string& path, args& prefix) {
         make_file(path, 1000);
         make_read_only(path);
         // A filled prefix means redeck will run as another user, and then the probe below, made
         // by this user, would prove nothing.
         if (std::string skip = without_root(prefix); !skip.empty() || !prefix.empty())
             return skip;
         // Wine run by root, for one, lets root write a read-only file.
         std::FILE* f = std::fopen(path.c_str(), "r+b");
         if (f == nullptr)
             return std::string();
         std::fclose(f);
         return std::string("this user may write read-only files");
     },
     "Permission denied", [](const std::string& path) { make_writable(path); }},
    {"not_readable",
     [](const temp_dir&, [[maybe_unused]] std::string& path,
        [[maybe_unused]] args& prefix) -> std::string {
#ifdef _WIN32
         return "write-only files exist only on POSIX systems";
#else
         // The file can be opened for writing but not for reading. redeck needs both, since it
         // saves the old block first, so the open itself is refused.
         make_file(path, 1000);
         ::chmod(path.c_str(), 0222);
         return without_root(prefix);
#endif
     },
     "Permission denied"},
    {"immutable",
     [](const temp_dir&, std::string& path, args&) {
         // The immutable flag stops root as well, so this case needs no other user. Cleanup has to
         // take it off, or the scratch folder could not be deleted.
         make_file(path, 1000);
         return system_tool({"chattr", "+i", path}) ? "" : "chattr +i is not permitted here";
     },
     "Operation not permitted",
     [](const std::string& path) {
         system_tool({"chattr", "-i", path});
     }},
    {"read_only_file_system",
     [](const temp_dir& d, std::string& path, args&) {
         const std::string mnt = d / "ro";
         std::filesystem::create_directory(mnt);
         if (!system_tool({"mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", mnt}))
             return "cannot mount a file system here";
         // Set before the steps that can still fail, because cleanup works out the mount point
         // from `path`.
         path = mnt + "/profile";
         make_file(path, 1000);
         return system_tool({"mount", "-o", "remount,ro", mnt}) ? "" : "cannot remount read-only";
     },
     "Read-only file system",
     [](const std::string& path) {
         system_tool({"umount", path.substr(0, path.rfind('/'))});
     }},
};

class RedeckRefusalTest : public RedeckTest, public testing::WithParamInterface<refusal_case> {};

TEST_P(RedeckRefusalTest, RefusesAndLeavesEverythingAsItWas)
{
    const refusal_case& c = GetParam();
    std::string path = dir / "profile";
    args prefix;
    const std::string skip = c.setup(dir, path, prefix);
    if (!skip.empty()) {
        c.cleanup(path);
        GTEST_SKIP() << skip;
    }
    const bool regular = is_regular(path);
    // Missing paths, directories, FIFOs and devices have no content to compare; the not_readable
    // file does, but an ordinary read would be refused.
    const bytes old = regular ? read_file_anyway(path) : bytes();
    const auto old_entries = dir.entries();

    const command_result r = redeck({path}, prefix);

    // From here to the cleanup the checks are all EXPECT, so a failed one does not skip the
    // unmounting or the change of flags.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "redeck: " + path + ": " + c.reason + "\n");
    if (regular) {
        EXPECT_EQ(read_file_anyway(path), old) << "the file changed";
    }
    EXPECT_EQ(dir.entries(), old_entries) << "something was created";
    // Opening dangling_link with a flag that creates files would have made the link's target here.
    EXPECT_FALSE(exists(dir / "nowhere"));
    c.cleanup(path);
}

INSTANTIATE_TEST_SUITE_P(RedeckTest, RedeckRefusalTest, testing::ValuesIn(refusal_cases),
                         [](const testing::TestParamInfo<refusal_case>& info) {
                             return info.param.name;
                         });

// A fault made by the system while the block is being written: `prefix` runs
// redeck under it.
enum class outcome { unchanged, block_partly_written, block_written };

struct fault_case {
    const char* name;
    args prefix;
    std::string reason;
    // block_written goes with failures of fsync and close: they come after the whole new block is
    // written, and it is not taken back.
    outcome file;
};

void PrintTo(const fault_case& c, std::ostream* os) { *os << c.name; }

// strace changes the results of the system calls made on the profile alone;
// PROFILE stands for the profile's full path. LeakSanitizer cannot work under
// ptrace, so a sanitized build runs without it here.
args inject(const std::string& calls, const std::string& how)
{
    // strace's own report goes to /dev/null, because the test compares stderr byte for byte. `how`
    // may add when=N to hit the Nth matching call alone.
    return {"env",
            "ASAN_OPTIONS=detect_leaks=0",
            "strace",
            "-f",
            "-qq",
            "-o",
            "/dev/null",
            "-P",
            "PROFILE",
            "-e",
            "trace=" + calls,
            "-e",
            "inject=" + calls + ":" + how};
}

args limit_file_size(int bytes, args then = {})
{
    // prlimit starts the rest of the command under the limit, so `then` must come after its
    // options. A write that starts below the limit is cut at it, and one that starts at it fails
    // with EFBIG.
    args a = {"prlimit", "--fsize=" + std::to_string(bytes)};
    a.insert(a.end(), then.begin(), then.end());
    return a;
}

// In restore_fails the first pwrite64 stops at byte 300, after 194 bytes; the second fails with
// EFBIG; the third is the attempt to restore, and strace turns it into EIO. With the limit at 106,
// or with an error on each pwrite64, no byte is replaced, so there is nothing to put back and the
// file counts as unchanged.
const fault_case fault_cases[] = {
    {"file_size_limit_inside_block", limit_file_size(300),
     "write: File too large; the file is unchanged", outcome::unchanged},
    // The messages go to a file too, so the limit leaves room for them.
    {"file_size_limit_before_block", limit_file_size(106),
     "write: File too large; the file is unchanged", outcome::unchanged},
    {"write_error", inject("pwrite64", "error=EIO"),
     "write: Input/output error; the file is unchanged", outcome::unchanged},
    {"disk_full", inject("pwrite64", "error=ENOSPC"),
     "write: No space left on device; the file is unchanged", outcome::unchanged},
    {"restore_fails", limit_file_size(300, inject("pwrite64", "error=EIO:when=3")),
     "write: File too large; putting the old decks back failed (Input/output error): the decks "
     "in the file may be partly written",
     outcome::block_partly_written},
    {"read_error", inject("pread64", "error=EIO"), "read: Input/output error", outcome::unchanged},
    {"sync_error", inject("fsync", "error=EIO"), "fsync: Input/output error",
     outcome::block_written},
    {"close_error", inject("close", "error=EIO"), "close: Input/output error",
     outcome::block_written},
};

class RedeckFaultTest : public RedeckTest, public testing::WithParamInterface<fault_case> {};

TEST_P(RedeckFaultTest, ReportsTheFaultAndKeepsTheOldDecksWhereItCan)
{
    const fault_case& c = GetParam();
    const std::string path = dir / "profile";
    args prefix = c.prefix;
    for (std::string& a : prefix) {
        if (a == "PROFILE")
            a = path;
        else if ((a == "strace" || a == "prlimit") && !have_program(a))
            GTEST_SKIP() << a << " is not available; it runs only on Linux";
    }
    const bytes old = patterned(2048);
    write_file(path, old);

    const std::uint32_t before = now();
    // redeck is given the relative name, which is what its message repeats; strace's -P got the
    // full path above.
    const command_result r = redeck({"profile"}, prefix);
    const std::uint32_t after = now();

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "redeck: profile: " + c.reason + "\n");
    const bytes content = read_file(path);
    switch (c.file) {
    case outcome::unchanged:
        // Also covers the restored case, where 194 bytes were replaced and then written back.
        EXPECT_EQ(content, old) << "the file changed";
        break;
    case outcome::block_partly_written:
        // The limit let the first 194 bytes of the block through.
        ASSERT_EQ(content.size(), old.size());
        EXPECT_TRUE(std::equal(content.begin(), content.begin() + 106, old.begin()));
        // Bytes 106 to 299 may be new; those from 300 on, inside the block and after it, must be
        // old.
        EXPECT_TRUE(std::equal(content.begin() + 300, content.end(), old.begin() + 300));
        // Shows that the failed restore did leave new bytes behind, as the message warns.
        EXPECT_NE(block_of(content), block_of(old));
        break;
    case outcome::block_written:
        expect_dealt(old, content, before, after);
        break;
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"profile"});
}

INSTANTIATE_TEST_SUITE_P(RedeckTest, RedeckFaultTest, testing::ValuesIn(fault_cases),
                         [](const testing::TestParamInfo<fault_case>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace redeck::test
