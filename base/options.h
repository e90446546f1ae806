// The command line of STRIPTAG: plain arguments, single-letter options and
// the hand-over of "--" options, then the reconciliation of the settings.
#ifndef BASE_OPTIONS_H_
#define BASE_OPTIONS_H_

#include <string>

#include "base/settings.h"

/// The parse entry point. In order: date defaults; the usage screen when
/// there is no argument or the first one reads "-?" or "/?"; the accounting
/// file named by ACCT; the INI file (unless "-.ini" is an argument); the
/// plain arguments before the first option; the options; reconciliation.
/// Returns the count of plain arguments plus one. Every error ends the run
/// (end_run with ILLEGAL_OPTION, or a help screen that exits).
int parse_options(int argc, char** argv, Settings& s);

/// Adds a start directory: made a full path (an empty text gives the
/// current directory), one trailing separator removed (a root keeps it),
/// appended to option_values.path_list unless the same path is there.
void add_start_path(const std::string& path);

/// The directory of --mirror or MIRROR as the run keeps it: its full path,
/// one trailing separator removed (a root keeps it).
std::string mirror_directory(const std::string& dir);

/// Takes one plain argument: an existing directory without '*' is a start
/// path; anything else is split into its directory (a start path) and its
/// name (a file pattern, when not empty).
void add_plain_argument(const std::string& arg);

/// The reconciliation that follows the last argument: derived widths,
/// the default "*.*", times, hashing, accounting, delimiter and memo.
void reconcile_settings(Settings& s);

#endif  // BASE_OPTIONS_H_
