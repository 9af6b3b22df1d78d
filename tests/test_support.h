// Scratch folders, files and command runs shared by the test suites.
#ifndef REDECK_TESTS_TEST_SUPPORT_H
#define REDECK_TESTS_TEST_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "deck/deck_builder.h"

namespace redeck::test {

using bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

// Bytes that differ from their neighbours, so a shifted or rewritten byte shows.
bytes patterned(std::size_t size);

void write_file(const std::string& path, const bytes& content);
bytes read_file(const std::string& path);
bool exists(const std::string& path);

// Whether `program` can be found and started.
bool have_program(const std::string& program);

struct command_result {
    int status; // exit status, or -1 when the command did not exit normally
    std::string out;
    std::string err;
};

// Runs `command` with /bin/sh in `cwd`, with no standard input, capturing its
// output in files kept outside `cwd`.
command_result run_shell(const std::string& command, const std::string& cwd);

// Quotes `s` for the shell.
std::string shell_quote(const std::string& s);

// The 615 bytes that redeck writes for `seed`.
bytes block_for_seed(std::uint32_t seed);

} // namespace redeck::test

#endif
