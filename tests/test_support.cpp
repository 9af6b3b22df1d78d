/*
 * Gives tests throwaway folders, small file helpers and a way to run a program and collect its
 * results. A run makes its own temp_dir, passes file paths in it to the platform's run_program,
 * waits for the child to finish, then reads the files back as text. The Windows and POSIX branches
 * each define run_program and the system queries, so the code after them is shared. Failed folder
 * creation, reads and writes throw, while optional features such as FIFOs and symbolic links
 * report a reason string, with empty meaning success.
 */
#include "test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "profile/deck_block.h"

namespace fs = std::filesystem;

namespace redeck::test {

temp_dir::temp_dir()
{
    std::random_device rd;
    // create_directory returns false when the name is already taken, so the loop draws another
    // number. Other failures throw at once. After 100 taken names path_ is still empty, which the
    // check below turns into an error.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = fs::temp_directory_path() / ("redeck-test-" + std::to_string(rd()));
        if (fs::create_directory(p)) {
            path_ = p.string();
            break;
        }
    }
    if (path_.empty())
        throw std::runtime_error("cannot make a temporary folder");
#ifndef _WIN32
    // Let an unprivileged user reach the files, for the permission tests.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
#endif
}

temp_dir::~temp_dir()
{
    // With an error_code remove_all reports failure instead of throwing, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::vector<std::string> temp_dir::entries() const
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

bytes patterned(std::size_t size)
{
    bytes b(size);
    // The low byte of i * 167 + 13 repeats every 256 bytes, so the block number i >> 8 is mixed in
    // to tell blocks apart. Byte 0 is 13, while byte 256 is 13 ^ 1 = 12.
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>((i * 167 + 13) ^ (i >> 8));
    return b;
}

void write_file(const std::string& path, const bytes& content)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(content.data()),
            static_cast<std::streamsize>(content.size()));
    // Flushing here brings out errors on buffered bytes, which the stream's destructor would
    // swallow. A failed open is caught here too.
    if (!f.flush())
        throw std::runtime_error("cannot write " + path);
}

bytes read_file(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

bytes read_file_anyway(const std::string& path)
{
    const fs::perms perms = fs::status(path).permissions();
    if ((perms & fs::perms::owner_read) != fs::perms::none)
        return read_file(path);
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
    bytes content = read_file(path);
    // Puts back the exact permissions saved above, so reading leaves the mode as the test found
    // it.
    fs::permissions(path, perms);
    return content;
}

bool exists(const std::string& path)
{
    std::error_code ec;
    // symlink_status doesn't follow links, so a dangling link counts as existing. So does a path
    // whose status fails for a reason other than not being found.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

bool is_regular(const std::string& path)
{
    std::error_code ec;
    // Unlike exists, this follows links: a link to a regular file gives true, and an error gives
    // false.
    return fs::is_regular_file(path, ec);
}

void make_read_only(const std::string& path)
{
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

void make_writable(const std::string& path)
{
    // Only the owner's bit comes back, so this doesn't fully undo make_read_only: 0664 becomes
    // 0444, then 0644.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
}

std::string make_symlink(const std::string& target, const std::string& path)
{
    std::error_code ec;
    fs::create_symlink(target, path, ec);
    return ec ? "cannot make a symbolic link here: " + ec.message() : "";
}

#ifdef _WIN32

std::string make_fifo(const std::string& /*path*/) { return "FIFOs exist only on POSIX systems"; }

bool running_as_root() { return false; }

bool have_program(const std::string& /*program*/) { return false; }

namespace {

// One argument quoted as the C runtime splits a command line.
std::string quote_argument(const std::string& arg)
{
    std::string q = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote, where each is doubled and one more escapes
        // the quote: one backslash and a quote become three and a quote. Before other characters
        // they are copied as they are.
        q.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        q += c;
    }
    // The closing quote follows, so trailing backslashes are doubled to keep them from escaping
    // it.
    q.append(backslashes * 2, '\\');
    return q + "\"";
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition)
{
    // TRUE makes the handle inheritable, which the child needs to use it as a standard stream.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

int run_program(const std::vector<std::string>& argv, const std::string& cwd,
                const std::string& out, const std::string& err)
{
    std::string line;
    for (const std::string& arg : argv)
        line += (line.empty() ? "" : " ") + quote_argument(arg);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    si.hStdOutput = inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
    si.hStdError = inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION pi{};
    // Stays -1 if the process can't be started or its exit code can't be read.
    int status = -1;
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, cwd.c_str(), &si,
                       &pi) != 0) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(pi.hProcess, &code) != 0)
            status = static_cast<int>(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(si.hStdInput);
    CloseHandle(si.hStdOutput);
    CloseHandle(si.hStdError);
    return status;
}

} // namespace

#else

std::string make_fifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0644) == 0 ? "" : "mkfifo failed";
}

bool running_as_root() { return ::geteuid() == 0; }

bool have_program(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // With no colon left, find gives npos and min cuts it to the string's size. For
        // "/usr/bin:/bin" the pieces are 0 to 8 and 9 to 13; start then becomes 14, past the size
        // of 13, and the loop ends.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

namespace {

int run_program(const std::vector<std::string>& argv, const std::string& cwd,
                const std::string& out, const std::string& err)
{
    std::vector<char*> args;
    // The pointers refer to argv's own strings, and execvp needs the null entry that ends the
    // list.
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The files are opened before chdir, so relative out and err paths resolve against the
        // caller's folder, where run later reads them.
        const int in_fd = ::open("/dev/null", O_RDONLY);
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A failed setup exits with 126 and a failed execvp with 127, so the caller sees these as
        // ordinary exit statuses, not -1. _exit keeps the child from running the parent's exit
        // handlers or flushing its copied stdio buffers.
        if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::dup2(in_fd, 0) < 0 ||
            ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0 || ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int raw = 0;
    // A signal can interrupt the wait, so EINTR means try again.
    while (::waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR)
            return -1;
    // A child killed by a signal has no exit status and yields -1.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

#endif

namespace {

// Text written in text mode, with the line ends of POSIX.
std::string text_of(const bytes& b)
{
    std::string t(b.begin(), b.end());
#ifdef _WIN32
    for (std::size_t at = t.find("\r\n"); at != std::string::npos; at = t.find("\r\n", at))
        t.erase(at, 1);
#endif
    return t;
}

} // namespace

std::string without_root(args& prefix)
{
    if (!running_as_root())
        return "";
    if (!have_program("setpriv"))
        return "setpriv is not available";
    // Replaces whatever prefix held; without root's powers it is left untouched. The read and
    // execute bits temp_dir grants to others let the new user into the folder.
    prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    return "";
}

command_result run(const std::vector<std::string>& argv, const std::string& cwd,
                   const std::string& out_path)
{
    // Must outlive both reads below, since its destructor deletes the captured files.
    const temp_dir capture;
    const std::string out = out_path.empty() ? capture / "out" : out_path;
    const std::string err = capture / "err";
    command_result r{run_program(argv, cwd, out, err), {}, {}};
    // With a caller's out_path, r.out stays empty and the output is left in that file.
    if (out_path.empty())
        r.out = text_of(read_file(out));
    r.err = text_of(read_file(err));
    return r;
}

bytes block_for_seed(std::uint32_t seed)
{
    // Deals the decks for the seed, then encodes them with the project's own functions, so the
    // bytes follow any change to either step.
    deck_table deck{};
    deal_decks(seed, deck);
    deck_block block{};
    encode_deck_block(deck, block);
    return {block.begin(), block.end()};
}

} // namespace redeck::test
