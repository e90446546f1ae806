// The directives of the INI file: one line each, tested in a fixed order,
// the first match applied. The line is upper-cased before anything else, so
// names match in any case; only values that name files or directories keep
// the case of the line where the file system tells case apart.
#include <cstdio>
#include <string>

#include "base/ascii_text.h"
#include "base/date_args.h"
#include "base/file_types.h"
#include "base/ini_file.h"
#include "base/options.h"
#include "base/run_log.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/path.h"

namespace {

constexpr std::size_t kMaxIniNameLen = 259;

// One line as the directives see it.
struct IniLine {
  std::string upper;       // the whole line, upper-cased
  bool has_value = false;  // it holds an '='
  std::string value;       // after the first '=', upper-cased
  std::string name_value;  // the same, in the line's case where names keep it
};

IniLine read_line_parts(const std::string& line) {
  IniLine l;
  l.upper = upper_text(line);
  const std::size_t eq = l.upper.find('=');
  if (eq != std::string::npos) {
    l.has_value = true;
    l.value = l.upper.substr(eq + 1);
    l.name_value = platform::kPathsIgnoreCase ? l.value : line.substr(eq + 1);
  }
  return l;
}

bool contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// A switch value: "ON" or "YES" switch on, "OFF" off; tested in that
// order, so a value holding both ends off. Anything else leaves `flag`.
void apply_switch(const std::string& value, std::int32_t* flag) {
  if (contains(value, "ON") || contains(value, "YES")) *flag = 1;
  if (contains(value, "OFF")) *flag = 0;
}

// Sets `flag`, then lets the value (when there is one) switch it.
void set_then_switch(const IniLine& l, std::int32_t* flag) {
  *flag = 1;
  if (l.has_value) apply_switch(l.value, flag);
}

void message(const char* format, const IniLine& l, int wait = 0) {
  std::printf(format, platform::console_text(l.upper).c_str());
  std::fflush(stdout);
  if (wait > 0) platform::pause_seconds(wait);
}

int number(const IniLine& l) { return leading_int(l.value.c_str()); }

std::string full_name(const IniLine& l) {
  return platform::full_path(l.name_value).substr(0, kMaxIniNameLen);
}

void on_accounting(const IniLine& l, Settings& s) {
  if (!l.has_value) {
    message("\nMissing ini file modifier at: %s", l, 2);
    s.accounting = 0;
    return;
  }
  if (contains(l.value, "OFF")) {
    s.accounting = 0;
    return;
  }
  s.accounting = 1;
  set_accounting_path(full_name(l), AccountingSource::kIniFile);
}

void on_all_ht(const IniLine& l, Settings& s) {
  if (!l.has_value) {
    message("\nMissing ini file modifier at: %s", l, 2);
    return;
  }
  std::int32_t on = -1;
  apply_switch(l.value, &on);
  if (on == 1) {
    s.all_times = 1;
    s.show_times = 1;
    s.time_kind = '3';
    s.all_ht = 1;
    s.hash = 1;
  } else if (on == 0) {
    s.all_times = 0;
    s.all_ht = 0;
  }
}

void on_all_times(const IniLine& l, Settings& s) {
  std::int32_t on = l.has_value ? -1 : 1;
  if (l.has_value) apply_switch(l.value, &on);
  if (on == 1) {
    s.all_times = 1;
    s.show_times = 1;
    s.time_kind = '3';
  } else if (on == 0) {
    s.all_times = 0;
  }
}

void on_append(const IniLine& l, Settings& s) { set_then_switch(l, &s.append); }
void on_auto(const IniLine& l, Settings& s) { set_then_switch(l, &s.auto_width); }
void on_crc(const IniLine& l, Settings& s) { set_then_switch(l, &s.crc); }

void on_comment(const IniLine& l, Settings& s) {
  s.comment = 1;
  if (l.has_value) option_values.comment_text = l.value.substr(0, kMaxCommentLen);
}

void on_delimiter(const IniLine& l, Settings& s) {
  if (!l.has_value) {
    message("\nMissing ini file directive %s", l, 2);
    s.delimiter = 0;
    return;
  }
  if (contains(l.value, "OFF")) {
    s.delimiter = 0;
    return;
  }
  s.delimiter = 1;
  if (!l.value.empty()) option_values.delimiter_char = l.value[0];
}

void on_displace(const IniLine& l, Settings&) {
  if (!l.has_value) {
    message("\nMissing ini file directive: %s", l);
    option_values.displace = 0;
    return;
  }
  option_values.displace = contains(l.value, "OFF") ? 0 : number(l);
}

// The exclusion list grows as needed; patterns arrive upper-cased.
void on_exclude(const IniLine& l, Settings& s) {
  s.exclude = 1;
  if (!l.has_value) {
    message("\nMissing/illegal ini file directive %s", l, 2);
    return;
  }
  option_values.exclude_list.push_back(l.value);
}

void on_ext(const IniLine&, Settings& s) { s.ext = 1; }

void on_fdi(const IniLine& l, Settings& s) {
  if (!l.has_value) {
    message("\nMissing/Illegal ini file directive %s", l, 2);
    return;
  }
  std::int32_t on = -1;
  apply_switch(l.value, &on);
  if (on == 1) {
    option_values.displace = 512;
    s.fdi = 1;
  } else if (on == 0) {
    option_values.displace = 0;
    s.fdi = 0;
  }
}

void on_file(const IniLine& l, Settings&) {
  if (!l.has_value) {
    message("\nMissing/Illegal ini file directive %s", l, 2);
    return;
  }
  add_file_spec(l.value);
}

void on_greater(const IniLine& l, Settings& s) {
  if (!l.has_value) {
    message("\nMissing ini file modifier at: %s", l);
    std::printf("\nGREATER size option turned OFF");
    std::fflush(stdout);
    platform::pause_seconds(3);
    s.greater = 0;
    return;
  }
  s.greater = 1;
  option_values.greater_size = number(l);
}

void on_hash(const IniLine& l, Settings& s) { set_then_switch(l, &s.hash); }
void on_immediate(const IniLine& l, Settings& s) { set_then_switch(l, &s.immediate); }

// JOBS=N: N files converted at once; a value that is no number from 1 to
// kMaxJobs is named and changes nothing.
void on_jobs(const IniLine& l, Settings&) {
  const int jobs = l.has_value ? parse_jobs(l.value) : 0;
  if (jobs == 0) {
    message("\nIllegal ini file directive %s", l, 2);
    return;
  }
  option_values.jobs = jobs;
}

void on_less(const IniLine& l, Settings& s) {
  if (!l.has_value) {
    message("\nIllegal ini file directive %s", l);
    std::printf("\nLESSTHAN size option turned OFF");
    std::fflush(stdout);
    platform::pause_seconds(3);
    s.less_than = 0;
    return;
  }
  s.less_than = 1;
  option_values.less_size = number(l);
}

void on_manifest(const IniLine& l, Settings&) {
  if (!l.has_value || l.name_value.empty()) {
    message("\nMissing ini file modifier at: %s", l, 2);
    return;
  }
  option_values.manifest_path = full_name(l);
}

void on_memo(const IniLine& l, Settings& s) {
  s.memo = 1;
  if (!l.has_value) {
    choose_memo_file(std::string());
    return;
  }
  if (contains(l.value, "OFF")) {
    s.memo = 0;
    return;
  }
  choose_memo_file(full_name(l));
}

// MIRROR=DIR: the copies go below DIR (kept whole, in the line's case
// where names keep it). Without a directory nothing changes.
void on_mirror(const IniLine& l, Settings&) {
  if (!l.has_value || l.value.empty()) {
    message("\nMissing ini file modifier at: %s", l, 2);
    return;
  }
  option_values.mirror_dir = mirror_directory(l.name_value);
}

void on_military(const IniLine& l, Settings& s) {
  if (l.has_value) apply_switch(l.value, &s.show_times);
}

void on_name_only(const IniLine& l, Settings& s) { set_then_switch(l, &s.name_only); }

void aging_turned_off(const char* format, const IniLine& l, Settings& s) {
  message(format, l);
  std::printf("\nAging modifier turned off");
  std::fflush(stdout);
  platform::pause_seconds(2);
  s.aging = 0;
}

void on_newer(const IniLine& l, Settings& s) {
  if (!l.has_value) return aging_turned_off("\nMissing ini modifier at: %s", l, s);
  s.aging = 1;
  apply_age_value(l.value, AgeBound::kNewer);
}

void on_older(const IniLine& l, Settings& s) {
  if (!l.has_value) return aging_turned_off("\nMissing ini file modifier at: %s", l, s);
  s.aging = 1;
  apply_age_value(l.value, AgeBound::kOlder);
}

void on_output(const IniLine& l, Settings& s) {
  OptionValues& v = option_values;
  if (!l.has_value) {
    message("\nMissing ini file modifier at: %s", l);
    std::printf("Output set to NOne\n");
    std::fflush(stdout);
    platform::pause_seconds(3);
    s.output = 0;
    return;
  }
  s.output = 1;
  v.output_name = full_name(l);
  if (!v.output_name.empty()) v.output_drive = upper_ascii(v.output_name[0]) - 'A';
}

void on_path_only(const IniLine& l, Settings& s) { set_then_switch(l, &s.path_only); }

void on_path(const IniLine& l, Settings&) {
  if (!l.has_value) {
    message("\nMissing/Illegal ini file directive %s", l, 2);
    return;
  }
  add_start_path(l.name_value);
}

void on_pause(const IniLine& l, Settings& s) { set_then_switch(l, &s.pause); }

void on_recurse(const IniLine& l, Settings& s) {
  if (!l.has_value) {
    message("\nMissing ini file directive at: %s", l, 2);
    return;
  }
  apply_switch(l.value, &s.recurse);
}

void on_reset(const IniLine& l, Settings& s) { set_then_switch(l, &s.reset); }

void on_reverse(const IniLine& l, Settings& s) {
  s.reverse = 1;
  if (!l.has_value) return;
  if (contains(l.value, "ON")) s.reverse = 1;
  if (contains(l.value, "OFF") || contains(l.value, "NO")) s.reverse = 0;
}

void on_sha(const IniLine& l, Settings& s) { set_then_switch(l, &s.sha1); }

void on_silent(const IniLine& l, Settings& s) {
  s.silent = 0;
  if (l.has_value) apply_switch(l.value, &s.silent);
}

// The key list grows as needed. A value beginning with '0' asks for no
// sort at all.
void on_sort(const IniLine& l, Settings& s) {
  s.sort = 1;
  if (!l.has_value || l.value.empty()) return;
  OptionValues& v = option_values;
  if (l.value[0] == '0') {
    v.sort_none = 1;
    return;
  }
  const int direction = l.value.size() > 1 && l.value[1] == '-' ? -1 : 1;
  v.sort_keys.emplace_back(l.value[0], direction);
}

void on_split(const IniLine& l, Settings& s) {
  ++s.silent;
  if (!l.has_value) {
    message("\nIllegal ini file directive %s", l, 2);
    s.split = 0;
    return;
  }
  s.split = 1;
  option_values.split_size = number(l);
}

void on_stream(const IniLine& l, Settings& s) {
  s.stream = 0;
  if (!l.has_value) {
    message("\nIllegal ini file directive %s", l, 2);
    return;
  }
  apply_switch(l.value, &s.stream);
}

// An empty value names no time kind: the default stays.
void on_time(const IniLine& l, Settings& s) {
  s.seconds = 1;
  s.time_kind = 'w';
  if (!l.has_value) {
    message("\nIllegal ini file directive %s", l, 2);
    return;
  }
  if (!l.value.empty()) s.time_kind = static_cast<unsigned char>(lower_ascii(l.value[0]));
  s.show_times = 1;
}

void on_variable(const IniLine&, Settings& s) { s.variable = 1; }

void on_width(const IniLine& l, Settings& s) {
  if (!l.has_value) {
    message("\nMissing ini file modifier at: %s", l, 2);
    return;
  }
  s.width = number(l);
  ++option_values.width_mode;
}

void on_zulu(const IniLine& l, Settings& s) {
  s.show_times = 1;
  if (!l.has_value) {
    message("\nIllegal ini file directive %s", l, 2);
    return;
  }
  apply_switch(l.value, &s.zulu);
}

void on_short_names(const IniLine& l, Settings& s) {
  OptionValues& v = option_values;
  s.short_names = 2;
  v.short_name_len = 32;
  if (!l.has_value) return;
  if (contains(l.value, "OFF")) s.short_names = 0;
  if (!l.value.empty() && l.value[0] >= '0' && l.value[0] <= '9') v.short_name_len = number(l);
}

enum class Test { kBegins, kContains };

struct Directive {
  Test test;
  const char* names[3];  // null-terminated when shorter
  void (*apply)(const IniLine&, Settings&);
};

// The directives in the order of testing: the first match decides, so a
// PATH line whose value holds OLDER is taken as OLDER. MIRROR, this
// program's own addition, is tested first, so that its directory, whatever
// words it holds (OLDER, TIME, ...), is never taken for another directive.
const Directive kDirectives[] = {
    {Test::kBegins, {"MIRROR"}, on_mirror},
    {Test::kBegins, {"ACCT", "ACCTING", "LOG"}, on_accounting},
    {Test::kBegins, {"ALL_HT"}, on_all_ht},
    {Test::kBegins, {"ALL_TIMES", "ALLTIMES"}, on_all_times},
    {Test::kBegins, {"APPEND"}, on_append},
    {Test::kBegins, {"AUTO"}, on_auto},
    {Test::kBegins, {"COMMENT"}, on_comment},
    {Test::kBegins, {"CRC"}, on_crc},
    // Before the first "contains" row: a file name in its value may hold
    // the word another directive is found by (TIME, OLDER, 8.3, ...).
    {Test::kBegins, {"MANIFEST"}, on_manifest},
    // Before the "contains" rows too: no directive's word is part of it.
    {Test::kBegins, {"JOBS"}, on_jobs},
    {Test::kContains, {"DELIMETER", "DELIMITER"}, on_delimiter},
    {Test::kContains, {"DISPLACE"}, on_displace},
    {Test::kBegins, {"EXCLUDE"}, on_exclude},
    {Test::kBegins, {"EXT"}, on_ext},
    {Test::kBegins, {"FDI"}, on_fdi},
    {Test::kBegins, {"FILE"}, on_file},
    {Test::kContains, {"GREATER"}, on_greater},
    {Test::kBegins, {"HASH"}, on_hash},
    {Test::kContains, {"IMMEDIATE", "NO_COUNT"}, on_immediate},
    {Test::kContains, {"LESSTHAN"}, on_less},
    {Test::kBegins, {"MEMO"}, on_memo},
    {Test::kContains, {"MILITARY"}, on_military},
    {Test::kBegins, {"NAMEONLY"}, on_name_only},
    {Test::kContains, {"NEWER", "YOUNGER"}, on_newer},
    {Test::kContains, {"OLDER"}, on_older},
    {Test::kBegins, {"OUTPUT"}, on_output},
    {Test::kBegins, {"PATHONLY"}, on_path_only},
    {Test::kBegins, {"PATH"}, on_path},
    {Test::kContains, {"PATHONLY"}, on_path_only},
    {Test::kContains, {"PAUSE"}, on_pause},
    {Test::kContains, {"RECURSE"}, on_recurse},
    {Test::kContains, {"RESET"}, on_reset},
    {Test::kBegins, {"REVERSE"}, on_reverse},
    {Test::kBegins, {"SHA"}, on_sha},
    {Test::kContains, {"SILENT", "VERBOSE"}, on_silent},
    {Test::kBegins, {"SORT"}, on_sort},
    {Test::kBegins, {"SPLIT"}, on_split},
    {Test::kBegins, {"STREAM"}, on_stream},
    {Test::kContains, {"TIME"}, on_time},
    {Test::kBegins, {"VAR"}, on_variable},
    {Test::kBegins, {"WIDTH"}, on_width},
    {Test::kContains, {"ZULU"}, on_zulu},
    {Test::kContains, {"8.3"}, on_short_names},
};

bool directive_matches(const Directive& d, const std::string& upper) {
  for (const char* name : d.names) {
    if (name == nullptr) break;
    if (d.test == Test::kBegins ? begins_with(upper.c_str(), name) : contains(upper, name))
      return true;
  }
  return false;
}

}  // namespace

void apply_ini_line(const std::string& line, Settings& s) {
  const IniLine l = read_line_parts(line);
  if (!l.upper.empty() && l.upper[0] == ';') return;
  for (const Directive& d : kDirectives) {
    if (!directive_matches(d, l.upper)) continue;
    // Recorded before its value is looked at; a COMMENT without text is not.
    if (!(d.apply == on_comment && !l.has_value)) option_values.ini_text += "\n " + l.upper;
    d.apply(l, s);
    return;
  }
}
