// Directory traversal: the counting and processing walks of STRIPTAG.
#ifndef BASE_WALK_H_
#define BASE_WALK_H_

#include <string>

/// Walks directory `dir` (ending in the separator) and, with recursion on,
/// every directory below it: counts the matching files in the counting
/// pass, hands them to convert_file in the processing pass.
void walk_tree(const std::string& dir);

/// Counts or converts the files of the one directory `dir` for every file
/// pattern, in list order.
void scan_patterns(const std::string& dir);

/// Wipes the last `count` characters of the progress line on the error
/// stream (backspaces, blanks, backspaces); nothing when count <= 0.
void erase_console(int count);

/// Converts one selected file; defined by the program (STRIPTAG's
/// conversion frame). `dir` ends in the separator.
void convert_file(const std::string& dir, const std::string& name);

#endif  // BASE_WALK_H_
