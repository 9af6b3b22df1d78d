/*
 * Takes exactly one argument, the profile path, and exits with run_redeck's status.
 */
#include <cstdio>

#include "app/exit_status.h"
#include "app/run.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: redeck PROFILE\n", stderr);
        return redeck::exit_usage;
    }
    return redeck::run_redeck(argv[1], stderr);
}
