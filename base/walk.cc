#include "base/walk.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/exit_reason.h"
#include "base/file_types.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/streams.h"
#include "lib/generic7.h"
#include "platform/charset.h"
#include "platform/dir_search.h"
#include "platform/fs.h"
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

// Files below a directory that cannot be read get no copy: the run says
// so and cannot end as a success. The processing pass alone reports, so
// that a directory is named once.
void report_unreadable(const std::string& dir) {
  if (run_totals.counting_pass) return;
  after_conversions([dir] {
    std::printf("\nCan't read directory %s", platform::console_text(dir).c_str());
  });
  read_failed = true;
}

// Reports a failed search of `dir`, except what is no fault: a pattern
// that matches nothing, or a start path that does not exist (callers list
// paths that may be absent).
void report_failed_search(const std::string& dir, platform::SearchFailure failure,
                          bool start_path) {
  switch (failure) {
    case platform::SearchFailure::kNone:
    case platform::SearchFailure::kNoMatch:
      return;
    case platform::SearchFailure::kMissing:
      if (start_path) return;
      break;
    case platform::SearchFailure::kUnreadable:
      break;
  }
  report_unreadable(dir);
}

// Links are read as the files they lead to only with --follow; otherwise
// no listing looks through them.
platform::Links link_policy() {
  return settings.follow ? platform::Links::kFollowToFiles : platform::Links::kNotFollowed;
}

// True when the directory `dir` (ending in the separator) is the mirror
// directory or lies below it: its copies are no evidence, and a walk of
// them would convert copies again. Told by the name, and by the identity
// of the directory, which finds it under any other name too (a start path
// through a link, a bind mount).
bool is_mirror_directory(const std::string& dir) {
  const std::string& mirror = option_values.mirror_dir;
  if (mirror.empty()) return false;
  std::string root = mirror;
  if (root.back() != platform::kPathSep) root += platform::kPathSep;
  if (dir.size() >= root.size() && platform::same_path(dir.substr(0, root.size()), root))
    return true;
  // The mirror's identity, once it exists (the first copy makes it).
  static std::string known_for;
  static platform::FileIdentity mirror_id;
  if (known_for != mirror && platform::file_identity(mirror, &mirror_id)) known_for = mirror;
  const bool known = known_for == mirror;
  platform::FileIdentity id;
  return known && platform::file_identity(dir, &id) && id == mirror_id;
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

// One directory of the walk: its path and its listing, kept while its
// subdirectories are walked and then used for its files. An entry taken
// from the listing before the subdirectories are looked for waits in
// `pending`.
struct Level {
  std::string dir;
  platform::DirListing listing;
  bool has_pending = false;
  platform::DirEntry pending;
};

bool next_entry(Level* level, platform::DirEntry* entry) {
  if (level->has_pending) {
    level->has_pending = false;
    *entry = level->pending;
    return true;
  }
  return level->listing.next(entry);
}

// The streams of the directory `level` lists, in the processing pass
// on an NTFS volume, when its first entry is "." (a root directory has
// none, so its streams are never looked at).
void report_directory_streams(Level* level) {
  if (run_totals.counting_pass || !settings.stream || volume_kind != 2) return;
  settle_conversions();  // (the stream lines go out at once)
  if (!level->listing.next(&level->pending)) return;
  if (level->pending.name != ".") {
    level->has_pending = true;  // a subdirectory, perhaps: walked later
    return;
  }
  std::string path = level->dir;
  if (!path.empty() && path.back() == platform::kPathSep) path.pop_back();
  const int count = list_streams(path, stream_table);
  run_totals.streams_found += count;
  if (count > 0) {
    report_streams(count, path, stream_table);
    ++run_totals.stream_dirs;
  }
}

// Reads the listing of `dir` and puts it on the stack; false (reported
// where that is due) when it cannot be searched.
bool enter(const std::string& dir, bool start_path, std::vector<std::unique_ptr<Level>>* stack) {
  std::unique_ptr<Level> level(new Level);
  level->dir = dir;
  if (!level->listing.read(dir, link_policy())) {
    report_failed_search(dir, level->listing.failure(), start_path);
    return false;
  }
  report_directory_streams(level.get());
  if (!settings.recurse && !run_totals.counting_pass) ++run_totals.directories;
  stack->push_back(std::move(level));
  return true;
}

// The next subdirectory that `level`'s listing reports; false when there is
// none left (or recursion is off).
bool next_subdirectory(Level* level, std::string* child) {
  if (!settings.recurse) return false;
  platform::DirEntry entry;
  while (next_entry(level, &entry)) {
    if (break_requested) end_run(USER_ABORTED);
    if (!entry.is_dir || is_dot_entry(entry.name)) continue;
    *child = level->dir + entry.name + platform::kPathSep;
    if (is_mirror_directory(*child)) continue;
    return true;
  }
  report_failed_search(level->dir, level->listing.failure(), false);
  return false;
}

// The files of `dir`, with the progress line showing the directory. The
// line is drawn and wiped in its place among the conversions' lines, with
// the number of files done by then.
void scan_directory_files(const std::string& dir, const platform::DirListing& listing) {
  struct Widths {
    int count = 0;
    int path = 0;
  };
  const std::shared_ptr<Widths> widths = std::make_shared<Widths>();
  if (settings.output != 0) {
    after_conversions([widths, dir] {
      if (show_file_count())
        widths->count = std::fprintf(stderr, " %6ld ", static_cast<long>(run_totals.files_done));
      widths->path = std::fprintf(stderr, "%.*s ", 60, platform::console_text(dir).c_str());
    });
  }
  scan_patterns(dir, listing);
  if (settings.output != 0) {
    after_conversions([widths] {
      erase_console(widths->path);
      if (show_file_count()) erase_console(widths->count);
    });
  }
}

// True when a start path besides the one being walked reaches `dir` too
// (it is `dir`, or with recursion a directory above it): that walk lists
// `dir` again, and the copies made in it now must still be kept apart then.
// (The start path being walked always reaches `dir`.)
bool listed_again(const std::string& dir) {
  const std::vector<std::string>& starts = option_values.path_list;
  if (starts.size() < 2) return false;
  int reaching = 0;
  for (std::string start : starts) {
    if (start.empty() || start.back() != platform::kPathSep) start += platform::kPathSep;
    const bool reaches = settings.recurse ? dir.size() >= start.size() &&
                                                platform::same_path(dir.substr(0, start.size()), start)
                                          : platform::same_path(dir, start);
    if (reaches && ++reaching > 1) return true;
  }
  return false;
}

}  // namespace

// Every subdirectory is walked before the next entry of its parent is
// taken, and the files of a directory are handled after all of its
// subdirectories, deepest first. The levels live on a stack of their own,
// not on the call stack, so that no depth of tree can exhaust it.
void walk_tree(const std::string& dir) {
  std::vector<std::unique_ptr<Level>> stack;
  if (is_mirror_directory(dir)) {
    // Named, and no success: the files asked for there get no copy.
    if (!run_totals.counting_pass) {
      settle_conversions();
      std::printf("\nStart path in the mirror directory not walked: %s",
                  platform::console_text(dir).c_str());
      read_failed = true;
    }
    return;
  }
  if (!enter(dir, true, &stack)) return;
  while (!stack.empty()) {
    Level* top = stack.back().get();
    std::string child;
    if (next_subdirectory(top, &child)) {
      if (!run_totals.counting_pass) ++run_totals.directories;
      enter(child, false, &stack);
      continue;
    }
    const std::unique_ptr<Level> done = std::move(stack.back());
    stack.pop_back();
    scan_directory_files(done->dir, done->listing);
    // The copies just made here are kept apart only while a search of this
    // directory may still come: the registry stays as small as the walk
    // (once the conversions handed over here have recorded theirs).
    if (!listed_again(done->dir)) {
      const std::string dir_done = done->dir;
      after_conversions([dir_done] { platform::forget_created_files(dir_done); });
    }
  }
  // Another start path may list these directories again: the copies made
  // here must be recorded by then.
  settle_conversions();
}

void scan_patterns(const std::string& dir, const platform::DirListing& listing) {
  using Recheck = platform::DirSearch::Recheck;
  // Only the counting pass needs the sizes of the files. Once a pattern
  // has had files converted, the names of their copies may stand for
  // something else than the listing saw (a copy in place of a FIFO, a
  // failed copy removed): the later patterns look at their names again.
  // Only its own patterns write into a directory: file patterns never
  // have directory parts (the options refuse them). Copies that go to the
  // mirror directory change nothing here.
  bool look_again = false;
  const bool writes_here = option_values.mirror_dir.empty();
  for (const std::string& pattern : option_values.file_spec_list) {
    if (!pattern.empty() && pattern[0] == '-') break;
    // What the earlier patterns' conversions made here is looked at below:
    // they must be done, and their copies recorded.
    if (look_again) settle_conversions();
    const Recheck recheck =
        run_totals.counting_pass ? Recheck::kSizes : look_again ? Recheck::kAll : Recheck::kNone;
    platform::DirSearch search;
    if (!search.start(listing, pattern, recheck)) {
      report_failed_search(dir, search.failure(), false);
      continue;
    }
    platform::DirEntry entry;
    while (search.next(&entry)) {
      check_abort();
      if (entry.is_dir) continue;
      if (entry.is_link) {
        // Not read, not counted; named where a file would be converted.
        if (!run_totals.counting_pass && !(settings.exclude && is_excluded(entry.name))) {
          const std::string link = dir + entry.name;
          after_conversions([link] {
            std::printf("\nLink not followed: %s", platform::console_text(link).c_str());
          });
        }
        continue;
      }
      if (run_totals.counting_pass) {
        count_file(dir, entry);
      } else if (!(settings.exclude && is_excluded(entry.name))) {
        look_again = writes_here;
        convert_file(dir, entry.name);
      }
    }
    report_failed_search(dir, search.failure(), false);
  }
}

void erase_console(int count) {
  if (count <= 0) return;
  std::string wipe(static_cast<size_t>(count), '\b');
  wipe.append(static_cast<size_t>(count), ' ');
  wipe.append(static_cast<size_t>(count), '\b');
  std::fputs(wipe.c_str(), stderr);
}
