// Directory traversal: the counting and processing walks of STRIPTAG.
#ifndef BASE_WALK_H_
#define BASE_WALK_H_

#include <functional>
#include <string>

#include "platform/dir_search.h"

/// Walks the start directory `dir` (ending in the separator) and, with
/// recursion on, every directory below it: counts the matching files in the
/// counting pass, hands them to convert_file in the processing pass. A start
/// directory that does not exist is passed over without a word; in the
/// processing pass, any directory that exists but cannot be read (and any
/// subdirectory that vanished or cannot be reached) is named on standard
/// output ("\nCan't read directory %s") and marks the run READ_ERROR. Depth
/// is limited neither by the call stack nor by the system's path length.
void walk_tree(const std::string& dir);

/// Counts or converts the files of the one directory `dir`, read as
/// `listing`, for every file pattern, in list order: each pattern's files in
/// the order its search gives, files the run created before a pattern's
/// turn (by earlier patterns) left out.
void scan_patterns(const std::string& dir, const platform::DirListing& listing);

/// Wipes the last `count` characters of the progress line on the error
/// stream (backspaces, blanks, backspaces); nothing when count <= 0.
void erase_console(int count);

/// Converts one selected file; defined by the program (STRIPTAG's
/// conversion frame). `dir` ends in the separator. With several jobs the
/// program may only take the file up here and convert it on a worker; what
/// the conversion makes known (its lines on standard output, its share of
/// the totals, the created copy) is made known in the order convert_file
/// was called, as a run of one file at a time makes it known.
void convert_file(const std::string& dir, const std::string& name);

/// Waits until every file handed to convert_file is converted and made
/// known. The walk calls it before it looks at what the conversions change
/// (a directory searched again, streams reported). Defined by the program.
void settle_conversions();

/// Runs `action` (a line of the walk's own, on the main thread) after what
/// the files handed to convert_file so far make known, and before what the
/// later ones make known: at once when none is outstanding. Defined by the
/// program.
void after_conversions(std::function<void()> action);

#endif  // BASE_WALK_H_
