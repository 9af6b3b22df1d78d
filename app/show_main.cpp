/*
 * Takes exactly one profile path; the listing goes to stdout, failures to stderr.
 */
#include <cstdio>

#include "app/exit_status.h"
#include "app/show.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: redeck-show PROFILE\n", stderr);
        return redeck::exit_usage;
    }
    return redeck::run_show(argv[1], stdout, stderr);
}
