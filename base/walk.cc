#include "base/walk.h"

#include <cstdio>

#include "base/exit_reason.h"
#include "base/file_types.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "lib/generic7.h"
#include "platform/dir_search.h"
#include "platform/path.h"

namespace {

bool is_dot_entry(const std::string& name) { return name == "." || name == ".."; }

// Esc, Ctrl-C read as a key, and the interrupt signal all end the run
// between two directory entries, never in the middle of a conversion.
void check_abort() {
  if (abort_key_pressed() || break_requested) end_run(USER_ABORTED);
}

bool show_file_count() {
  return !settings.immediate && settings.silent == 0 && !run_totals.counting_pass;
}

void count_file(const std::string& dir, const platform::DirEntry& entry) {
  ++run_totals.files_counted;
  run_totals.bytes_counted += entry.size;
  const int name_len = static_cast<int>(entry.name.size());
  if (settings.short_names == 1 && name_len > option_values.short_name_len)
    option_values.short_name_len = name_len;
  const int path_len = static_cast<int>(dir.size()) + name_len;
  if (settings.auto_width && path_len > run_totals.longest_path)
    run_totals.longest_path = path_len;
}

// Walks the subdirectories of `dir` that `search` (already started on
// "*.*") reports, each before the next entry is taken.
void walk_subdirectories(const std::string& dir, platform::DirSearch& search) {
  platform::DirEntry entry;
  while (search.next(&entry)) {
    if (break_requested) end_run(USER_ABORTED);
    if (!entry.is_dir || is_dot_entry(entry.name)) continue;
    if (!run_totals.counting_pass) ++run_totals.directories;
    walk_tree(dir + entry.name + platform::kPathSep);
  }
}

}  // namespace

void walk_tree(const std::string& dir) {
  {
    platform::DirSearch search;
    if (!search.start(dir, "*.*")) return;
    // Alternate data streams of directories are reported by a later
    // addition of the stream service; the walk has no stream step yet.
    if (settings.recurse) {
      walk_subdirectories(dir, search);
    } else if (!run_totals.counting_pass) {
      ++run_totals.directories;
    }
  }  // the search of `dir` is closed here

  int count_width = 0;
  int path_width = 0;
  if (settings.output != 0) {
    if (show_file_count())
      count_width = std::fprintf(stderr, " %6ld ", static_cast<long>(run_totals.files_done));
    path_width = std::fprintf(stderr, "%.*s ", 60, dir.c_str());
  }
  scan_patterns(dir);
  if (settings.output != 0) {
    erase_console(path_width);
    if (show_file_count()) erase_console(count_width);
  }
}

void scan_patterns(const std::string& dir) {
  for (const std::string& pattern : option_values.file_spec_list) {
    if (!pattern.empty() && pattern[0] == '-') break;
    platform::DirSearch search;
    if (!search.start(dir, pattern)) continue;
    platform::DirEntry entry;
    while (search.next(&entry)) {
      check_abort();
      if (entry.is_dir) continue;
      if (run_totals.counting_pass) {
        count_file(dir, entry);
      } else if (!(settings.exclude && is_excluded(entry.name))) {
        convert_file(dir, entry.name);
      }
    }
  }
}

void erase_console(int count) {
  if (count <= 0) return;
  std::string wipe(static_cast<size_t>(count), '\b');
  wipe.append(static_cast<size_t>(count), ' ');
  wipe.append(static_cast<size_t>(count), '\b');
  std::fputs(wipe.c_str(), stderr);
}
