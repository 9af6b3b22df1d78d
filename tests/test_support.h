// Scratch folders, files and program runs shared by the test suites.
#ifndef REDECK_TESTS_TEST_SUPPORT_H
#define REDECK_TESTS_TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "deck/deck_builder.h"

namespace redeck::test {

using bytes = std::vector<std::uint8_t>;
using args = std::vector<std::string>;

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries in the folder, sorted.
    [[nodiscard]] std::vector<std::string> entries() const;

private:
    std::string path_;
};

// Bytes that differ from their neighbours, so a shifted or rewritten byte shows.
bytes patterned(std::size_t size);

void write_file(const std::string& path, const bytes& content);
bytes read_file(const std::string& path);
// Reads the file whatever its permissions, lending it read permission if need be.
bytes read_file_anyway(const std::string& path);
bool exists(const std::string& path);
bool is_regular(const std::string& path);
void make_read_only(const std::string& path);
void make_writable(const std::string& path);

// Things only some systems offer. Each returns an empty string when it was
// done, or the reason it could not be, for the test to skip with.
std::string make_fifo(const std::string& path);
std::string make_symlink(const std::string& target, const std::string& path);
// Whether the tests run with root's powers, which pass over file permissions.
bool running_as_root();
// Whether `program` can be found and started.
bool have_program(const std::string& program);
// Root passes over file permissions, so a permission test runs its program
// under `prefix`, which this sets to drop root's powers when the tests have
// them. Returns an empty string, or the reason it cannot.
std::string without_root(args& prefix);

struct command_result {
    int status; // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `argv` in `cwd` with no standard input, capturing its output in files
// kept outside `cwd`; standard output goes to `out_path` instead when given.
command_result run(const std::vector<std::string>& argv, const std::string& cwd,
                   const std::string& out_path = "");

// The 615 bytes that redeck writes for `seed`.
bytes block_for_seed(std::uint32_t seed);

} // namespace redeck::test

#endif
