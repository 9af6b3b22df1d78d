// The few file operations that differ between platforms. Used only inside
// profile/; the rest of the program goes through profile_file.h.
#ifndef REDECK_PROFILE_FILE_ACCESS_H
#define REDECK_PROFILE_FILE_ACCESS_H

#include <cstddef>
#include <cstdint>

#include "profile/profile_file.h"

namespace redeck::file_access {

enum class access_mode : std::uint8_t { read_only, read_write };

struct handle {
    std::intptr_t value;
};

// Error numbers of our own, beside the system's errno values.
constexpr int unexpected_eof = -1;
constexpr int no_progress = -2;

// Opens an existing regular file without creating or truncating it, in
// binary mode, without waiting; anything that is not a regular file is
// refused before a byte of it is read or written.
// On success the fault is none and `size` holds the file's length.
profile_status open_regular(const char* path, access_mode mode, handle& h, std::uint64_t& size);

// Each returns 0 or an error number.
int read_exact(handle h, std::uint64_t offset, std::uint8_t* buf, std::size_t len);
int write_all(handle h, std::uint64_t offset, const std::uint8_t* buf, std::size_t len,
              std::size_t& written);
int sync(handle h);
int close(handle h);

} // namespace redeck::file_access

#endif
