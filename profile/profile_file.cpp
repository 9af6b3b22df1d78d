/*
 * Reads and replaces the deck block at its fixed offset inside a regular file, and words the
 * reason when a step fails. Reading and writing both start in open_profile, which leaves the
 * handle open only when it succeeds, so from then on the caller must close it. Each failure
 * travels as a profile_status, and its fault tells profile_reason which of the other fields count.
 */
#include "profile/profile_file.h"

#include <cstdio>
#include <cstring>

#include "profile/file_access.h"

namespace redeck {

namespace fa = file_access;

namespace {

const char* error_text(int error)
{
    // The two file_access codes get their text here and do not reach strerror; other values are
    // taken as system error numbers.
    switch (error) {
    case fa::unexpected_eof:
        return "unexpected end of file";
    case fa::no_progress:
        return "no bytes could be written";
    default:
        return std::strerror(error);
    }
}

} // namespace

reason_text profile_reason(const profile_status& status)
{
    reason_text r{};
    char* const t = r.text;
    const std::size_t n = sizeof r.text;
    const char* const why = error_text(status.error);
    switch (status.fault) {
    case profile_fault::none:
        std::snprintf(t, n, "success");
        break;
    case profile_fault::open:
        std::snprintf(t, n, "%s", why);
        break;
    case profile_fault::not_regular:
        std::snprintf(t, n, "not a regular file");
        break;
    case profile_fault::too_short:
        std::snprintf(t, n, "file is %llu bytes, too short for a deck block (%zu bytes)",
                      static_cast<unsigned long long>(status.size), deck_block_end);
        break;
    case profile_fault::read:
        std::snprintf(t, n, "read: %s", why);
        break;
    case profile_fault::write:
        std::snprintf(t, n, "write: %s; the file is unchanged", why);
        break;
    case profile_fault::write_unrestored: {
        // strerror may reuse one buffer, so each text is used before the next is asked for.
        const int used = std::snprintf(t, n, "write: %s; putting the old decks back failed (", why);
        // snprintf returns the length the whole text would have had, so a result of 256 or more
        // means it was cut and the subtraction would wrap round. With `used` at 60, the second
        // part starts over the null at index 60 and has 196 bytes left.
        if (used > 0 && static_cast<std::size_t>(used) < n)
            std::snprintf(t + used, n - static_cast<std::size_t>(used),
                          "%s): the decks in the file may be partly written",
                          error_text(status.restore_error));
        break;
    }
    case profile_fault::sync:
        std::snprintf(t, n, "fsync: %s", why);
        break;
    case profile_fault::close:
        std::snprintf(t, n, "close: %s", why);
        break;
    }
    return r;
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
    // Checked before reading, so a 720-byte file is reported by its length and not as an
    // unexpected end of file; 721 bytes are just enough.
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

    // If 194 of the 615 bytes went out before the error, only the first 194 of `old` are written
    // back at the same offset; the rest never changed.
    std::size_t replaced = 0;
    if (const int e = fa::write_all(h, deck_block_offset, block.data(), block.size(), replaced);
        e != 0) {
        // Exactly the bytes that were replaced are put back.
        std::size_t restored = 0;
        const int r = fa::write_all(h, deck_block_offset, old.data(), replaced, restored);
        (void)fa::close(h);
        if (r != 0)
            return {profile_fault::write_unrestored, e, r, 0};
        return {profile_fault::write, e, 0, 0};
    }

    // From here the new block is in place, so a failed sync or close is reported without putting
    // the old one back.
    if (const int e = fa::sync(h); e != 0) {
        (void)fa::close(h);
        return {profile_fault::sync, e, 0, 0};
    }
    if (const int e = fa::close(h); e != 0)
        return {profile_fault::close, e, 0, 0};
    return status;
}

} // namespace redeck
