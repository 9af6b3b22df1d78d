// The one-line failure messages of the programs, in the form
// "PROGRAM: PATH: reason".
#ifndef REDECK_APP_REPORT_H
#define REDECK_APP_REPORT_H

#include <cstdio>

namespace redeck {

inline void report(std::FILE* err, const char* program, const char* path, const char* reason)
{
    std::fprintf(err, "%s: %s: %s\n", program, path, reason);
}

} // namespace redeck

#endif
