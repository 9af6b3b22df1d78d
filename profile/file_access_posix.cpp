#include "profile/file_access.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace redeck::file_access {

namespace {

int fd_of(handle h) { return static_cast<int>(h.value); }

profile_status check_regular(mode_t mode)
{
    if (S_ISDIR(mode))
        return {profile_fault::open, EISDIR, 0, 0};
    if (!S_ISREG(mode))
        return {profile_fault::not_regular, 0, 0, 0};
    return {profile_fault::none, 0, 0, 0};
}

// The type and length of the open file; 0 or an error number. On Linux,
// statx asks for these two alone: the full set fstat asks for can cost more
// than all the rest of a run (on ext4, just after a sync).
int type_and_size(int fd, mode_t& mode, std::uint64_t& size)
{
#ifdef STATX_TYPE
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE, &sx) != 0)
        return errno;
    if ((sx.stx_mask & (STATX_TYPE | STATX_SIZE)) == (STATX_TYPE | STATX_SIZE)) {
        mode = sx.stx_mode;
        size = sx.stx_size;
        return 0;
    }
#endif
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    mode = st.st_mode;
    size = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

} // namespace

profile_status open_regular(const char* path, access_mode mode, handle& h, std::uint64_t& size)
{
    // O_NONBLOCK: a FIFO or a device that would wait for its other end opens
    // at once, to be refused below. Nothing is read from or written to it.
    const int flags =
        (mode == access_mode::read_write ? O_RDWR : O_RDONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(path, flags);
    if (fd < 0)
        return {profile_fault::open, errno, 0, 0};

    mode_t type = 0;
    std::uint64_t length = 0;
    const int e = type_and_size(fd, type, length);
    const profile_status status =
        e != 0 ? profile_status{profile_fault::open, e, 0, 0} : check_regular(type);
    if (status.fault != profile_fault::none) {
        ::close(fd);
        return status;
    }
    h.value = fd;
    size = length;
    return status;
}

int read_exact(handle h, std::uint64_t offset, std::uint8_t* buf, std::size_t len)
{
    while (len > 0) {
        const ssize_t n = ::pread(fd_of(h), buf, len, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return unexpected_eof;
        buf += n;
        len -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

int write_all(handle h, std::uint64_t offset, const std::uint8_t* buf, std::size_t len,
              std::size_t& written)
{
    written = 0;
    while (written < len) {
        const ssize_t n =
            ::pwrite(fd_of(h), buf + written, len - written, static_cast<off_t>(offset + written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return no_progress;
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

int sync(handle h) { return ::fsync(fd_of(h)) == 0 ? 0 : errno; }

int close(handle h) { return ::close(fd_of(h)) == 0 ? 0 : errno; }

} // namespace redeck::file_access
