// The run log: INI file, accounting file and memo, as the option parser
// reaches them.
#ifndef BASE_RUN_LOG_H_
#define BASE_RUN_LOG_H_

#include <cstdio>
#include <string>

#include "base/settings.h"

/// Reads the INI file of standing settings into `s` and the option values
/// (own INI file or the shared one). Called by the option parser after the
/// environment and before the arguments, unless "-.ini" is an argument.
void read_ini_file(int argc, char** argv, Settings& s);

/// Opens the accounting file at `path` for appending and writes the star
/// line that starts the run's block. Returns the open file, or null; it
/// reports its own failures.
std::FILE* open_accounting(const std::string& path);

/// End of option processing, accounting part: opens the wanted accounting
/// file (`accounting` set) and reports "\nAccounting file not opened\n"
/// when that fails; falls back to the output name + ".log" when none is
/// open and SPLIT was given.
void open_wanted_accounting(Settings& s);

/// End of option processing, memo part: when `memo` is set, takes the memo
/// file (or the accounting file) and reads the user's note.
void start_memo(Settings& s);

#endif  // BASE_RUN_LOG_H_
