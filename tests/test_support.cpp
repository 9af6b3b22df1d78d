#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>

#include "profile/deck_block.h"

namespace fs = std::filesystem;

namespace redeck::test {

temp_dir::temp_dir()
{
    std::string tmpl = (fs::temp_directory_path() / "redeck-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    // Let an unprivileged user reach the files, for the permission tests.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

temp_dir::~temp_dir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> temp_dir::entries() const
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bytes patterned(std::size_t size)
{
    bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>((i * 167 + 13) ^ (i >> 8));
    return b;
}

void write_file(const std::string& path, const bytes& content)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(content.data()),
            static_cast<std::streamsize>(content.size()));
    if (!f.flush())
        throw std::runtime_error("cannot write " + path);
}

bytes read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read " + path);
    return bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::string shell_quote(const std::string& s)
{
    std::string q = "'";
    for (const char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

bool have_program(const std::string& program)
{
    const std::string probe = "command -v " + shell_quote(program) + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

command_result run_shell(const std::string& command, const std::string& cwd)
{
    const temp_dir capture;
    const std::string out = capture / "out";
    const std::string err = capture / "err";
    const std::string line = "cd " + shell_quote(cwd) + " && { " + command + "; } </dev/null >" +
                             shell_quote(out) + " 2>" + shell_quote(err);
    const int raw = std::system(line.c_str());
    command_result r{-1, {}, {}};
    if (raw != -1 && WIFEXITED(raw))
        r.status = WEXITSTATUS(raw);
    const bytes o = read_file(out);
    const bytes e = read_file(err);
    r.out.assign(o.begin(), o.end());
    r.err.assign(e.begin(), e.end());
    return r;
}

bytes block_for_seed(std::uint32_t seed)
{
    deck_table deck{};
    deal_decks(seed, deck);
    deck_block block{};
    encode_deck_block(deck, block);
    return bytes(block.begin(), block.end());
}

} // namespace redeck::test
