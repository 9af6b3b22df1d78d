// Exit statuses of the programs, as listed in the README.
#ifndef REDECK_APP_EXIT_STATUS_H
#define REDECK_APP_EXIT_STATUS_H

namespace redeck {

enum exit_status : int {
    exit_ok = 0,      // fresh decks were written
    exit_failure = 1, // the file was refused or could not be updated
    exit_usage = 2,   // wrong number of arguments
};

} // namespace redeck

#endif
