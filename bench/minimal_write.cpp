// The least a program can do to replace a profile's deck block: open the
// file, write 615 bytes once, sync and close. redeck_bench measures redeck's
// whole run against this one.
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    static const unsigned char block[615] = {20};
    const int fd = open(argv[1], O_WRONLY);
    if (fd < 0)
        return 1;
    const bool ok = pwrite(fd, block, sizeof block, 106) == static_cast<ssize_t>(sizeof block) &&
                    fsync(fd) == 0;
    return close(fd) == 0 && ok ? 0 : 1;
}
