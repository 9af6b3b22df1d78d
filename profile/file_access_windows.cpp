/*
 * Carries out the file operations on C runtime descriptors. open_regular fills the handle that the
 * other calls take. _read and _write have no offset argument, so a transfer seeks once and then
 * relies on the file position moving along with each call. Failures come back as errno values or
 * as the negative codes of file_access.h.
 */
#include "profile/file_access.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace redeck::file_access {

namespace {

int fd_of(handle h) { return static_cast<int>(h.value); }

profile_status check_regular(const struct _stat64& st)
{
    if ((st.st_mode & _S_IFMT) == _S_IFDIR)
        return {profile_fault::open, EISDIR, 0, 0};
    if ((st.st_mode & _S_IFMT) != _S_IFREG)
        return {profile_fault::not_regular, 0, 0, 0};
    return {profile_fault::none, 0, 0, 0};
}

// Moves to `offset`; 0 or an error number.
int seek_to(handle h, std::uint64_t offset)
{
    const auto target = static_cast<__int64>(offset);
    return _lseeki64(fd_of(h), target, SEEK_SET) == target ? 0 : errno;
}

} // namespace

profile_status open_regular(const char* path, access_mode mode, handle& h, std::uint64_t& size)
{
    // Look before opening: a device or a pipe is refused unopened.
    struct _stat64 st {};
    if (_stat64(path, &st) != 0)
        return {profile_fault::open, errno, 0, 0};
    profile_status status = check_regular(st);
    if (status.fault != profile_fault::none)
        return status;

    // Without _O_CREAT or _O_TRUNC the file is neither made nor cut.
    const int flags =
        (mode == access_mode::read_write ? _O_RDWR : _O_RDONLY) | _O_BINARY | _O_NOINHERIT;
    // _O_BINARY matters: in text mode a byte 0x0A would be written as two bytes, shifting the rest
    // of the block.
    const int fd = _open(path, flags);
    if (fd < 0)
        return {profile_fault::open, errno, 0, 0};

    // The path may name another file by now, so type and length are taken from the open
    // descriptor.
    if (_fstat64(fd, &st) != 0)
        status = {profile_fault::open, errno, 0, 0};
    else
        status = check_regular(st);
    // On failure the descriptor is closed here, and `h` and `size` stay untouched.
    if (status.fault != profile_fault::none) {
        _close(fd);
        return status;
    }
    h.value = fd;
    size = static_cast<std::uint64_t>(st.st_size);
    return status;
}

int read_exact(handle h, std::uint64_t offset, std::uint8_t* buf, std::size_t len)
{
    if (const int e = seek_to(h, offset); e != 0)
        return e;
    while (len > 0) {
        // _read may return fewer bytes than asked, so the loop goes on until `len` is used up.
        const int n = _read(fd_of(h), buf, static_cast<unsigned>(len));
        if (n < 0)
            return errno;
        if (n == 0)
            return unexpected_eof;
        buf += n;
        len -= static_cast<std::size_t>(n);
    }
    return 0;
}

int write_all(handle h, std::uint64_t offset, const std::uint8_t* buf, std::size_t len,
              std::size_t& written)
{
    // Set before the seek, so a failed seek reports 0 bytes; after a later error it holds what was
    // already written.
    written = 0;
    if (const int e = seek_to(h, offset); e != 0)
        return e;
    while (written < len) {
        const int n = _write(fd_of(h), buf + written, static_cast<unsigned>(len - written));
        if (n < 0)
            return errno;
        if (n == 0)
            return no_progress;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

int sync(handle h) { return _commit(fd_of(h)) == 0 ? 0 : errno; }

int close(handle h) { return _close(fd_of(h)) == 0 ? 0 : errno; }

} // namespace redeck::file_access
