// The run options of STRIPTAG: the Settings record and the option values
// kept beside it. One instance each, for the whole run.
#ifndef BASE_SETTINGS_H_
#define BASE_SETTINGS_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

/// Every field is a signed 32-bit integer; a flag is 0 (off) or non-zero.
/// Field order is the record order of the shared configuration layer.
struct Settings {
  std::int32_t aging = 0;
  std::int32_t all_times = 0;
  std::int32_t all_ht = 0;
  std::int32_t append = 0;
  std::int32_t attributes = 0;
  std::int32_t auto_width = 0;
  std::int32_t accounting = 0;
  std::int32_t comment = 0;
  std::int32_t nine = 0;
  std::int32_t crc = 0;
  std::int32_t delimiter = 0;
  std::int32_t ext = 0;
  std::int32_t fdi = 0;
  std::int32_t file_id = 0;
  std::int32_t greater = 0;
  std::int32_t hash = 0;
  std::int32_t hashset = 0;
  std::int32_t less_than = 0;
  std::int32_t width = 0;
  std::int32_t show_times = 0;  // 1 after the start-up defaults
  std::int32_t name_only = 0;
  std::int32_t path_only = 0;
  std::int32_t name_after = 0;
  std::int32_t output = 0;  // 0 none, 1 output_name, -1 standard output
  std::int32_t pause = 0;
  std::int32_t recurse = 0;
  std::int32_t reset = 0;
  std::int32_t seconds = 0;
  std::int32_t sha1 = 0;
  std::int32_t sha2 = 0;
  std::int32_t sha3 = 0;
  std::int32_t sha5 = 0;
  std::int32_t notice = 0;
  std::int32_t short_names = 0;
  std::int32_t short_name_mode = 0;
  std::int32_t width_given = 0;
  std::int32_t x_mode = 0;
  std::int32_t sort = 0;
  std::int32_t stream = 0;
  std::int32_t split = 0;
  std::int32_t reverse = 0;
  std::int32_t time_kind = 0;  // a character code; 'w' after the defaults
  std::int32_t variable = 0;
  std::int32_t width_zero = 0;
  std::int32_t silent = 0;
  std::int32_t zulu = 0;
  std::int32_t memo = 0;
  std::int32_t immediate = 0;
  std::int32_t exclude = 0;
  std::int32_t source = 0;
  std::int32_t case_sensitive = 0;
  std::int32_t noxml = 0;
  std::int32_t older_date = 0;
  std::int32_t newer_date = 0;
  /// --text: readable UTF-8 text instead of HTML or XML removal. Not part
  /// of the shared record's layout: this program's own addition, last.
  std::int32_t text = 0;
  /// --follow: symbolic links to files are read as the files they lead to.
  /// Off, a link is never read nor looked through: it is named on standard
  /// output instead. This program's own addition, like `text`.
  std::int32_t follow = 0;
};

/// The option values that do not fit a flag.
struct OptionValues {
  char delimiter_char = ' ';
  int width_mode = 0;
  int short_name_len = 75;
  int split_size = 0;
  std::int32_t greater_size = 0;
  std::int32_t less_size = 0;
  int newer_days = 0;
  int older_days = 0;
  std::int64_t newer_stamp = 0;  // 100 ns units since 1601-01-01 UTC
  std::int64_t older_stamp = 0;
  int displace = 0;
  int displace_end = 0;
  int displace_count = 0;  // 0 'o' offset, 1 'c' count
  int attrib_include = 0;
  int attrib_exclude = 0;
  std::string comment_text;
  std::string output_name;
  int output_drive = 0;
  std::string acct_path;
  std::FILE* acct_file = nullptr;
  std::string memo_name;
  std::FILE* memo_file = nullptr;
  std::vector<std::string> exclude_list;    // upper-cased unless case_sensitive
  std::vector<std::string> file_spec_list;  // no exact duplicates
  std::vector<std::string> path_list;       // full paths, no trailing separator
  std::vector<std::pair<char, int>> sort_keys;  // key letter, +1 or -1
  int sort_none = 0;  // SORT=0: no sort at all
  std::string ini_text;
  std::FILE* source_file = nullptr;
  std::string tz_name = "TZ0";
  int ini_used = 0;
  int name_after_len = 0;
  std::string file_id_text;
  std::string hashset_name;
  std::string manifest_path;  // --manifest, MANIFEST: a full path; empty: no manifest
  int date_use_access = 0;
  int date_use_create = 0;
  int date_use_write = 0;
  /// --mirror=DIR (MIRROR=DIR): the full path of the directory that every
  /// copy goes below, under the input's full path without its root; empty:
  /// every copy beside its input. The walk never enters it.
  std::string mirror_dir;
  /// --jobs=N (JOBS=N): files converted at once; 0: as many as the machine
  /// has processors.
  int jobs = 0;
};

/// The one Settings record and the one set of option values of the run.
extern Settings settings;
extern OptionValues option_values;

/// Limits the shared option code checks with a message.
inline constexpr int kMaxExcludes = 128;      // -x patterns
inline constexpr int kMaxFileTypeLines = 300; // list file lines (299 taken)
inline constexpr std::size_t kMaxNameLen = 2600;  // output and start path names
inline constexpr std::size_t kMaxAcctPathLen = 2079;
inline constexpr std::size_t kMaxCommentLen = 2599;
inline constexpr std::size_t kIniTextSize = 2048;
/// The most files converted at once that --jobs and JOBS accept.
inline constexpr int kMaxJobs = 256;

/// The number of --jobs=N or JOBS=N: N when `text` is a whole number from
/// 1 to kMaxJobs (digits only), else 0 (refused).
int parse_jobs(const std::string& text);

/// Start-up defaults of the record that are not zero: zulu 0, time_kind
/// 'w', show_times 1, and the environment tests of RESET and SILENT; sets
/// the secondary list stream to the error stream, takes the start time and
/// works out tz_name.
void apply_startup_defaults();

/// The three-letter zone abbreviation of a standard-time zone name: the
/// initials of a name of several words ("Eastern Standard Time" -> "EST"),
/// else its first three characters, upper-cased; "TZ0" when that is empty.
std::string zone_abbreviation(const std::string& zone_name);

#endif  // BASE_SETTINGS_H_
