#include "profile/profile_file.h"

#include "profile/file_access.h"

namespace redeck {

namespace fa = file_access;

std::string profile_reason(const profile_status& status)
{
    switch (status.fault) {
    case profile_fault::none:
        return "success";
    case profile_fault::open:
        return fa::error_text(status.error);
    case profile_fault::not_regular:
        return "not a regular file";
    case profile_fault::too_short:
        return "file is " + std::to_string(status.size) + " bytes, too short for a deck block (" +
               std::to_string(deck_block_end) + " bytes)";
    case profile_fault::read:
        return "read: " + fa::error_text(status.error);
    case profile_fault::write:
        return "write: " + fa::error_text(status.error) + "; the file is unchanged";
    case profile_fault::write_unrestored:
        return "write: " + fa::error_text(status.error) + "; putting the old decks back failed (" +
               fa::error_text(status.restore_error) +
               "): the decks in the file may be partly written";
    case profile_fault::sync:
        return "fsync: " + fa::error_text(status.error);
    case profile_fault::close:
        return "close: " + fa::error_text(status.error);
    }
    return "unknown failure";
}

namespace {

// Opens the profile and reads its deck block into `block`.
profile_status open_profile(const char* path, fa::access_mode mode, fa::handle& h,
                            deck_block& block)
{
    std::uint64_t size = 0;
    const profile_status status = fa::open_regular(path, mode, h, size);
    if (status.fault != profile_fault::none)
        return status;
    if (size < deck_block_end) {
        (void)fa::close(h);
        return {profile_fault::too_short, 0, 0, size};
    }
    if (const int e = fa::read_exact(h, deck_block_offset, block.data(), block.size()); e != 0) {
        (void)fa::close(h);
        return {profile_fault::read, e, 0, 0};
    }
    return status;
}

} // namespace

profile_status read_deck_block(const char* path, deck_block& block)
{
    fa::handle h{};
    const profile_status status = open_profile(path, fa::access_mode::read_only, h, block);
    if (status.fault != profile_fault::none)
        return status;
    if (const int e = fa::close(h); e != 0)
        return {profile_fault::close, e, 0, 0};
    return status;
}

profile_status write_deck_block(const char* path, const deck_block& block)
{
    fa::handle h{};
    deck_block old{};
    profile_status status = open_profile(path, fa::access_mode::read_write, h, old);
    if (status.fault != profile_fault::none)
        return status;

    std::size_t written = 0;
    if (const int e = fa::write_all(h, deck_block_offset, block.data(), block.size(), written);
        e != 0) {
        std::size_t restored = 0;
        const int r = fa::write_all(h, deck_block_offset, old.data(), written, restored);
        (void)fa::close(h);
        if (r != 0)
            return {profile_fault::write_unrestored, e, r, 0};
        return {profile_fault::write, e, 0, 0};
    }

    if (const int e = fa::sync(h); e != 0) {
        (void)fa::close(h);
        return {profile_fault::sync, e, 0, 0};
    }
    if (const int e = fa::close(h); e != 0)
        return {profile_fault::close, e, 0, 0};
    return status;
}

} // namespace redeck
