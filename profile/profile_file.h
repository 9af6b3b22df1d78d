// Reading and replacing the deck block of a profile file on disk.
#ifndef REDECK_PROFILE_PROFILE_FILE_H
#define REDECK_PROFILE_PROFILE_FILE_H

#include <cstdint>

#include "profile/deck_block.h"

namespace redeck {

enum class profile_fault : std::uint8_t {
    none,
    open,        // the system refused the path
    not_regular, // a FIFO, a device, a socket: refused unread and unwritten
    too_short,   // smaller than deck_block_end
    read,
    write,            // the old bytes were put back
    write_unrestored, // putting the old bytes back failed too
    sync,
    close,
};

struct profile_status {
    profile_fault fault;
    int error;          // the system's error number for the failed step
    int restore_error;  // for write_unrestored, why the old bytes could not be put back
    std::uint64_t size; // for too_short, the file's length
};

// The reason for a failure, as it follows "PATH: " in a message. Kept in a
// fixed buffer, so that reporting needs nothing from the heap.
struct reason_text {
    char text[256];
};
reason_text profile_reason(const profile_status& status);

// Reads the deck block of the regular file at `path`, which is opened for
// reading only.
profile_status read_deck_block(const char* path, deck_block& block);

// Replaces the deck block of the regular file at `path` in place: the same
// file keeps its length and every byte outside the block. The old block is
// read first and written back if the new one cannot be written whole, and
// success is reported only once the block has been synced to storage.
profile_status write_deck_block(const char* path, const deck_block& block);

} // namespace redeck

#endif
