// The one-line failure messages of the programs, in the form
// "PROGRAM: PATH: reason".
#ifndef REDECK_APP_REPORT_H
#define REDECK_APP_REPORT_H

#include <cstdio>
#include <string>

namespace redeck {

inline void report(std::FILE* err, const char* program, const char* path,
                   const std::string& reason)
{
    std::fprintf(err, "%s: %s: %s\n", program, path, reason.c_str());
}

} // namespace redeck

#endif
