// File types (name patterns) and exclusion patterns: how the two name lists are
// filled, and the exclusion test the processing walk applies.
#ifndef BASE_FILE_TYPES_H_
#define BASE_FILE_TYPES_H_

#include <string>

/// Appends `spec` to option_values.file_spec_list unless an entry with
/// exactly the same characters is already there. Checks no capacity: the
/// list grows as needed.
void add_file_spec(const std::string& spec);

/// Reads file types from the text file at `path`, one per line,
/// and adds each with add_file_spec. Lines are read in pieces of at most
/// 259 characters; a piece shorter than 4 characters (line feed included)
/// is skipped; trailing characters with codes up to 32 are removed. Ends
/// the run with reason 2 when the file cannot be opened, or when a 300th
/// qualifying line is met (at most 299 are taken).
void load_file_specs(const std::string& path);

/// 1 when the bare file name `name` matches an entry of
/// option_values.exclude_list, else 0. The name is upper-cased (ASCII
/// letters) first unless settings.case_sensitive is set.
int is_excluded(const std::string& name);

/// Shell-style matching of `text` against `pattern`, byte by byte: '*' any
/// run, '?' one character, '[...]' a set (with '!' or '^' inverting it,
/// ranges, and '\' quoting), '\' quoting outside sets; '/' and a leading
/// '.' are ordinary characters, no case folding. Returns 0 on a match and
/// 1 otherwise. A set left open makes the match fail.
int wildcard_match(const char* pattern, const char* text);

#endif  // BASE_FILE_TYPES_H_
