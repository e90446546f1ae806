// repsift's rules: the list of requested strings and the rewriting of one
// report line.
#ifndef REPSIFT_REPORT_H_
#define REPSIFT_REPORT_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sift/sift_io.h"

/// At most this many strings are taken; the rest is ignored.
inline constexpr std::size_t kMaxRequests = 80;

/// A strings-file line is read in pieces of at most this many characters.
inline constexpr std::size_t kStringLineLimit = 254;

/// Report lines shorter than this (line end counted) are dropped.
inline constexpr std::size_t kMinLineLength = 3;

/// Reads the strings of a strings file: each piece of a line, its line end
/// removed and nothing else, up to kMaxRequests. False when the file cannot
/// be read.
bool read_strings_file(std::FILE* file, std::vector<std::string>* requests);

/// Takes the command-line items from the second argument on, unchanged, up
/// to kMaxRequests.
std::vector<std::string> requests_from_args(const std::vector<std::string>& args);

/// Appends to `*out` what the report line `line` (line end included when
/// it has one, at least kMinLineLength long) becomes: the line itself when
/// it is no metadata line; else the requested items (or, in `all_mode`,
/// every item on a line of its own) and a line end.
void sift_line(const std::vector<std::string>& requests, bool all_mode, const std::string& line,
               std::string* out);

/// The same, appending to `*out`.
void sift_line(const std::vector<std::string>& requests, bool all_mode, std::string_view line,
               BlockWriter* out);

#endif  // REPSIFT_REPORT_H_
