// The command line of STRIPTAG: plain arguments, single-letter options and
// the reconciliation of the settings they leave.
#include "base/options.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ascii_text.h"
#include "base/date_args.h"
#include "base/exit_reason.h"
#include "base/file_types.h"
#include "base/ini_file.h"
#include "base/long_options.h"
#include "base/name_template.h"
#include "base/run_log.h"
#include "base/usage.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace {

// The compare ignores case, so "-.INI" also counts.
bool is_ini_skip(const char* arg) { return equals_any_case(arg, "-.ini"); }

// Attribute bits of -q.
constexpr int kAttrReadOnly = 1;
constexpr int kAttrHidden = 2;
constexpr int kAttrSystem = 4;
constexpr int kAttrArchive = 32;
constexpr int kAttrEncrypted = 16384;
// This is the sum of the five bits above: 1+2+4+32+16384 = 16419.
constexpr int kAttrAllExcluded = 16419;  // read-only, hidden, system, archive, encrypted

// Walks the option arguments left to right and applies their letters.
class OptionParser {
 public:
  // The settings are written through the reference `s_`. The option values go to the global
  // `option_values`.
  OptionParser(int argc, char** argv, Settings& s) : argc_(argc), argv_(argv), s_(s) {}

  // `index_` is a member, so the value and list readers can move it forward. The loop then resumes
  // after the arguments they consumed.
  void run(int first) {
    bool force_option = false;
    for (index_ = first; index_ < argc_; ++index_) {
      const char* arg = argv_[index_];
      // The check uses `force_option`, so a second "-.ini" straight after the first is applied as
      // letters, not as another skip.
      if (!force_option && is_ini_skip(arg)) {
        // Read by the INI step; the argument after it is always an option.
        force_option = true;
        continue;
      }
      bool forced = force_option;
      force_option = false;
      // After the first option, any argument that does not start with an option character ends the
      // run. A forced argument bypasses this check, but its first character is still skipped as if
      // it were the sign. For example, "-.ini zr" applies only 'r'.
      if (!forced && !platform::is_option_char(arg[0])) extra_item(arg);
      apply_letters(arg);
    }
  }

 private:
  [[noreturn]] static void extra_item(const char* arg) {
    std::printf("\nThere appears to be an extra or eroneous item \"%s\"\n",
                platform::console_text(arg).c_str());
    std::printf("at the end of the command line\n");
    std::printf("Please check your syntax, and correct to problem.\n");
    end_run(ILLEGAL_OPTION);
  }

  // The message shows the bad letter and everything after it, so "-rk9" reports "k9".
  [[noreturn]] static void illegal_letter(const char* rest) {
    std::printf("\nIllegal option %s\n", platform::console_text(rest).c_str());
    std::fflush(stdout);
    platform::pause_seconds(2);
    end_run(ILLEGAL_OPTION);
  }

  [[noreturn]] static void usage_and_end() {
    print_base_usage();
    end_run(ILLEGAL_OPTION);
  }

  // The value of the letter at arg[j]: the rest of the argument (attached
  // form) or else the next argument (separate form), which counts as
  // missing when it begins with '-' and `dash_is_missing`. Either way the
  // argument holding the letter has nothing more to give.
  bool take_value(const char* arg, std::size_t j, bool dash_is_missing, std::string* value,
                  bool* attached = nullptr) {
    // Attached form: everything after the letter is the value, even text that begins with '-'.
    if (arg[j + 1] != '\0') {
      *value = arg + j + 1;
      if (attached != nullptr) *attached = true;
      return true;
    }
    if (attached != nullptr) *attached = false;
    // Separate form: the next argument is consumed by advancing `index_`. With `dash_is_missing`,
    // "-D -1" counts as missing, while "-w -5" gives the width -5.
    if (index_ + 1 < argc_ && !(dash_is_missing && argv_[index_ + 1][0] == '-')) {
      *value = argv_[++index_];
      return true;
    }
    return false;
  }

  // The items of a list letter at arg[j]: the rest of the argument when
  // there is one, then every following argument up to the next option.
  std::vector<std::string> take_list(const char* arg, std::size_t j) {
    std::vector<std::string> items;
    if (arg[j + 1] != '\0') items.emplace_back(arg + j + 1);
    // The list stops at the next argument that starts with an option character. That argument is
    // then handled by `run` as usual.
    while (index_ + 1 < argc_ && !platform::is_option_char(argv_[index_ + 1][0])) {
      items.emplace_back(argv_[++index_]);
    }
    return items;
  }

  void apply_letters(const char* arg) {
    // A lone option character is ignored.
    if (arg[0] == '\0' || arg[1] == '\0') return;
    // Only a leading '+' changes meaning. Letters such as a, m, n, o, r, t and w then set or clear
    // a field instead of toggling it or reading a value.
    const bool plus = arg[0] == '+';
    // `apply_letter` may advance `j` itself, so the loop goes on after any characters that were
    // used as a value.
    for (std::size_t j = 1; arg[j] != '\0'; ++j) {
      if (!apply_letter(arg, j, plus)) return;
    }
  }

  // Applies the letter at arg[j]; false when the rest of the argument has
  // been used up by it (`j` may move past characters it took).
  bool apply_letter(const char* arg, std::size_t& j, bool plus) {
    Settings& s = s_;
    OptionValues& v = option_values;
    std::string value;
    switch (arg[j]) {
      case '-': {
        const char* text = arg + j + 1;
        // Everything after "--" goes to the long-option parser, and a nonzero result ends the run.
        // The return value is false because the rest of the argument belongs to that option.
        if (apply_long_option(text, s) != 0) {
          std::printf("\nIllegal option: %s", platform::console_text(text).c_str());
          end_run(ILLEGAL_OPTION);
        }
        return false;
      }
      // There is no break here, so after the notice control falls into '?' and shows the usage.
      case '@':
        s.notice = 1;
        print_sha2_notice();
      case '?':
        usage_and_end();
      case '1':
        // This looks at the character just before the '1', not at `plus`. So "+1" closes
        // accounting, and "-1" always needs a file name.
        if (arg[j - 1] == '+') {
          s.accounting = 0;
          close_accounting();
          return true;
        }
        if (!take_value(arg, j, true, &value)) usage_and_end();
        s.accounting = 1;
        set_accounting_path(platform::full_path(value), AccountingSource::kOptionOne);
        return false;
      case '8':
        s.short_names = 1;
        // A second '8' moves `j` past itself. Any text after "88" is taken whole: its number is
        // the length, and an 'e' or 'E' anywhere sets `ext`. So "-8832e" gives mode 2 and length
        // 32, while "-8r" applies 'r'.
        if (arg[j + 1] == '8') {
          s.short_name_mode = 1;
          ++j;
          if (arg[j + 1] != '\0') {
            std::string text(arg + j + 1);
            v.short_name_len = leading_int(text.c_str());
            s.short_name_mode = 2;
            if (text.find_first_of("Ee") != std::string::npos) s.ext = 1;
            return false;
          }
        }
        return true;
      case '9':
        s.nine = 1;
        return true;
      case 'a':
        s.append = plus ? 0 : 1;
        return true;
      case 'b':
        s.fdi = 1;
        v.displace = 512;
        return true;
      case 'C':
        if (!take_value(arg, j, true, &value)) usage_and_end();
        s.comment = 1;
        // Longer text is cut to kMaxCommentLen characters.
        v.comment_text = value.substr(0, kMaxCommentLen);
        return false;
      case 'c':
        s.crc = 1;
        s.sha1 = 0;
        s.hash = 0;
        return true;
      case 'D':
        if (!take_value(arg, j, true, &value)) end_run(ILLEGAL_OPTION);
        apply_displacement(value);
        return false;
      case 'd': {
        bool attached = false;
        if (!take_value(arg, j, true, &value, &attached)) end_run(ILLEGAL_OPTION);
        // The '=' is removed only in the attached form. A separate argument "=" stays as the '='
        // character.
        if (attached && value[0] == '=') value.erase(0, 1);
        // "-d=" names no delimiter at all.
        if (value.empty()) end_run(ILLEGAL_OPTION);
        s.delimiter = 1;
        // One character is taken literally, so "9" is '9'. Longer text is a decimal character
        // code, so "09" is 9 (a tab) and "124" is '|'.
        v.delimiter_char = value.size() == 1 ? value[0] : static_cast<char>(leading_int(value.c_str()));
        return false;
      }
      case 'f':
        for (const std::string& item : take_list(arg, j)) {
          if (item.find(platform::kPathSep) != std::string::npos) {
            std::fputs("Can't have a \\ in the file type option\n", stderr);
            end_run(ILLEGAL_OPTION);
          }
          // An empty text is no pattern.
          if (!item.empty()) add_file_spec(item);
        }
        return false;
      case 'G':
        if (!take_value(arg, j, true, &value)) end_run(ILLEGAL_OPTION);
        s.greater = 1;
        v.greater_size = parse_size(value);
        return false;
      case 'g':
        if (!take_value(arg, j, true, &value)) usage_and_end();
        s.aging = 1;
        s.older_date = 1;
        apply_age_value(value, AgeBound::kOlder);
        return false;
      case 'L':
        if (!take_value(arg, j, true, &value)) end_run(ILLEGAL_OPTION);
        s.less_than = 1;
        v.less_size = parse_size(value);
        return false;
      case 'l':
        if (!take_value(arg, j, true, &value)) usage_and_end();
        s.aging = 1;
        s.newer_date = 1;
        apply_age_value(value, AgeBound::kNewer);
        return false;
      case 'M':
        s.auto_width = 1;
        return true;
      case 'm':
        // "+m" always shows times; "-m" flips the current state.
        s.show_times = plus ? 1 : !s.show_times;
        return true;
      case 'N':
        // "+N" always clears the flag; "-N" flips it. The same pattern holds for 'n' below.
        s.path_only = plus ? 0 : !s.path_only;
        return true;
      case 'n':
        s.name_only = plus ? 0 : !s.name_only;
        return true;
      case 'O':
        // `append` is set before the shared output handling. That handling then clears it again
        // for "stdout" or "+O".
        s.append = 1;
        return apply_output(arg, j, plus);
      case 'o':
        return apply_output(arg, j, plus);
      case 'P':
        s.pause = !s.pause;
        return true;
      case 'p':
        for (const std::string& item : take_list(arg, j)) add_start_path(item);
        return false;
      case 'q':
        return apply_attributes(arg, j);
      case 'R':
        s.reset = 1;
        return true;
      case 'r':
        s.recurse = plus ? 1 : !s.recurse;
        return true;
      case 'T':
        s.reverse = 1;
        return apply_time(arg, j, plus);
      case 't':
        return apply_time(arg, j, plus);
      case 'V':
        s.variable = 1;
        return true;
      case 'v':
        // Each 'v' adds one, so "-v -vv" counts 3.
        ++s.silent;
        return true;
      case 'W':
        // `apply_width` increments `width_mode` once more, so a single -W raises it by two.
        ++v.width_mode;
        return apply_width(arg, j, plus);
      case 'w':
        return apply_width(arg, j, plus);
      case 'X':
        s.x_mode = 1;
        // Any text after 'X' selects mode 2 and consumes the rest of the argument.
        if (arg[j + 1] != '\0') {
          s.x_mode = 2;
          return false;
        }
        return true;
      case 'x':
        apply_excludes(take_list(arg, j));
        return false;
      case 'Z':
      case 'z':
        s.zulu = 1;
        return true;
      default:
        illegal_letter(arg + j);
    }
  }

  bool apply_output(const char* arg, std::size_t j, bool plus) {
    Settings& s = s_;
    OptionValues& v = option_values;
    // "+o" and "+O" take no value and switch output and appending off. The letters after them are
    // still applied.
    if (plus) {
      s.append = 0;
      s.output = 0;
      return true;
    }
    std::string value;
    if (!take_value(arg, j, true, &value)) end_run(ILLEGAL_OPTION);
    s.output = 1;
    // "stdout" is matched in any case and marks output with -1 instead of a file.
    if (equals_any_case(value, "stdout")) {
      s.output = -1;
      s.append = 0;
      return false;
    }
    v.output_name = platform::full_path(value);
    // The full path is formed before the template is expanded, so the template part keeps its
    // place after the directory.
    if (has_name_template(v.output_name)) expand_name_template(&v.output_name);
    // The drive index counts from 'A', so a name starting with "C:" gives 2.
    if (!v.output_name.empty()) v.output_drive = upper_ascii(v.output_name[0]) - 'A';
    return false;
  }

  bool apply_time(const char* arg, std::size_t& j, bool plus) {
    Settings& s = s_;
    // `time_kind` is set to 'w' before the sign is checked, so "+t" also resets any earlier kind
    // to 'w'.
    s.time_kind = 'w';
    if (plus) {
      s.show_times = 0;
      return true;
    }
    s.show_times = 1;
    char kind = '\0';
    bool more_letters = true;
    if (arg[j + 1] != '\0') {
      // Only the one character is taken; further letters are options.
      kind = arg[++j];
    } else if (index_ + 1 < argc_ && argv_[index_ + 1][0] != '\0') {
      // In the separate form only the first character is used, and the rest of that argument is
      // ignored. For example, "-t xyz" stores 'x'.
      kind = argv_[++index_][0];
      more_letters = false;
    } else {
      end_run(ILLEGAL_OPTION);
    }
    // An upper-case A, C or W means the same kind with seconds added. Any other character is
    // stored as given.
    if (kind == 'A' || kind == 'C' || kind == 'W') {
      kind = lower_ascii(kind);
      s.seconds = 1;
    }
    s.time_kind = static_cast<unsigned char>(kind);
    if (kind == '3') s.all_times = 1;
    // Kind '0' switches off all time output, including -z and -t3 given earlier.
    if (kind == '0') {
      s.all_times = 0;
      s.zulu = 0;
      s.show_times = 0;
    }
    return more_letters;
  }

  bool apply_width(const char* arg, std::size_t j, bool plus) {
    Settings& s = s_;
    OptionValues& v = option_values;
    // This adds one on each call; a preceding 'W' has already added one. "+w" then sets the mode
    // back to exactly 1.
    ++v.width_mode;
    s.variable = 0;
    if (plus) {
      v.width_mode = 1;
      return true;
    }
    std::string value;
    bool attached = false;
    // Passing false for `dash_is_missing` lets a negative width be given as a separate argument.
    if (!take_value(arg, j, false, &value, &attached)) end_run(ILLEGAL_OPTION);
    if (attached && value[0] == '=') value.erase(0, 1);
    s.width = leading_int(value.c_str());
    s.width_given = s.width;
    if (s.width == 0) s.width_zero = 1;
    return false;
  }

  void apply_displacement(const std::string& value) {
    OptionValues& v = option_values;
    // Text after the comma is read as a second value. Its last character, in either case, chooses
    // its meaning: 'c' makes it a count from the start, 'o' an end offset. Without such a suffix,
    // `displace_count` keeps its earlier value.
    v.displace = leading_int(value.c_str());
    std::size_t comma = value.find(',');
    if (comma != std::string::npos) {
      std::string after = value.substr(comma + 1);
      v.displace_end = leading_int(after.c_str());
      if (!after.empty()) {
        char last = lower_ascii(after.back());
        if (last == 'o') v.displace_count = 0;
        if (last == 'c') v.displace_count = 1;
      }
    }
    if (v.displace_end != 0 && v.displace_count == 1) {
      // Start plus count, held to the 32-bit range like each value itself:
      // both may be at its limits.
      const std::int64_t end = static_cast<std::int64_t>(v.displace_end) + v.displace;
      // Traced example: "100,50c" gives an end of 150. "-5,-2147483648c" sums below the 32-bit
      // range and is held at INT32_MIN.
      v.displace_end = static_cast<int>(std::clamp<std::int64_t>(end, INT32_MIN, INT32_MAX));
    }
  }

  // -q-letters or -q+letters; a '-' or '+' among the letters switches the
  // mask they go to. Without a sign the next letter is an ordinary option.
  bool apply_attributes(const char* arg, std::size_t j) {
    OptionValues& v = option_values;
    s_.attributes = 1;
    // The character after 'q' must be a sign for any attribute letters to be read. Without one, as
    // in "-qr", only `attributes` is set and 'r' is applied as an option.
    char sign = arg[j + 1];
    if (sign != '-' && sign != '+') return true;
    // The loop starts at the sign itself. Later signs switch between the two masks, so "-q-r+h"
    // excludes read-only and includes hidden.
    for (const char* p = arg + j + 1; *p != '\0'; ++p) {
      char c = upper_ascii(*p);
      if (c == '-' || c == '+') {
        sign = c;
        continue;
      }
      int* mask = sign == '-' ? &v.attrib_exclude : &v.attrib_include;
      switch (c) {
        case 'R': *mask |= kAttrReadOnly; break;
        case 'H': *mask |= kAttrHidden; break;
        case 'S': *mask |= kAttrSystem; break;
        case 'A': *mask |= kAttrArchive; break;
        case 'E': *mask |= kAttrEncrypted; break;
        case '0':
        case 'N':
          // '0' or 'N' excludes every listed attribute. After '+' it also clears the include mask,
          // so "-q+r -q+n" leaves include at 0.
          if (sign == '+') v.attrib_include = 0;
          v.attrib_exclude = kAttrAllExcluded;
          break;
        default:
          break;  // other letters are ignored
      }
    }
    return false;
  }

  void apply_excludes(const std::vector<std::string>& items) {
    OptionValues& v = option_values;
    s_.exclude = 1;
    // The list is cleared on each -x, so only the patterns of the last -x remain.
    v.exclude_list.clear();
    if (items.empty() || (!items[0].empty() && items[0][0] == '-')) {
      print_base_usage();
      exit_directly(ILLEGAL_OPTION, "-x without a pattern");
    }
    // Up to kMaxExcludes patterns are accepted; one more ends the run.
    if (items.size() > static_cast<std::size_t>(kMaxExcludes)) {
      std::printf("\nYou have too many -eXclude file types.\n");
      std::printf("Max exclude types is %d\n", kMaxExcludes);
      end_run(ILLEGAL_OPTION);
    }
    for (std::string item : items) {
      if (s_.case_sensitive == 0) {
        // Unless case-sensitive matching is set, patterns are stored in upper case, so "*.bak"
        // becomes "*.BAK".
        for (char& c : item) c = upper_ascii(c);
      }
      v.exclude_list.push_back(item);
    }
  }

  int argc_;
  char** argv_;
  Settings& s_;
  // This is the argument being read. It is shared by `run`, `take_value`, `take_list` and
  // `apply_time`.
  int index_ = 0;
};

}  // namespace

void add_start_path(const std::string& path) {
  std::string full = platform::full_path(path);
  if (full.empty()) return;
  // One trailing separator goes; the root keeps its own.
  if (full.size() > 1 && full.back() == platform::kPathSep) full.pop_back();
  for (const std::string& entry : option_values.path_list) {
    // Entries are compared with `same_path` rather than as text, so "dir/" and "dir" are stored
    // once.
    if (platform::same_path(entry, full)) return;
  }
  option_values.path_list.push_back(full);
}

std::string mirror_directory(const std::string& dir) {
  std::string full = platform::full_path(dir);
  // A one-character root and a three-character drive root such as "C:\" both keep their separator.
  if (full.size() > 1 && full.back() == platform::kPathSep &&
      !(platform::has_drive_letter(full) && full.size() == 3))
    full.pop_back();
  return full;
}

void add_plain_argument(const std::string& arg) {
  std::string full = platform::full_path(arg);
  if (full.empty()) return;
  // A '*' in the name makes the argument a pattern even when a directory of that name exists.
  if (platform::is_directory(full) && full.find('*') == std::string::npos) {
    add_start_path(full);
    return;
  }
  platform::PathParts parts = platform::split_path(full);
  // A bare pattern has no directory part, so the start path is the current directory.
  add_start_path(parts.drive + parts.dir);
  std::string name = parts.name + parts.ext;
  if (!name.empty()) add_file_spec(name);
}

void reconcile_settings(Settings& s) {
  OptionValues& v = option_values;
  // A width mode of 2 or more, as set by -W, turns off both variable output and automatic width.
  if (v.width_mode > 1) {
    s.variable = 0;
    s.auto_width = 0;
  }
  // If no -f or plain argument named a pattern, every file matches.
  if (v.file_spec_list.empty()) add_file_spec("*.*");
  if (s.path_only != 0 && v.width_mode == 1) v.width_mode = 2;
  // Zulu time implies showing times, so -z brings them back after -m or +t switched them off.
  if (s.zulu != 0 && s.show_times == 0) {
    s.show_times = 1;
    s.time_kind = 'w';
  }
  if (s.all_ht != 0) s.hash = 1;
  // Accounting is opened here, after the last option, so a later "+1" can still cancel an earlier
  // "-1".
  open_wanted_accounting(s);
  // Variable output needs a delimiter. If none was chosen, a default space becomes '|'.
  if (s.variable != 0 && s.delimiter == 0 && v.width_mode < 2) {
    s.delimiter = 1;
    if (v.delimiter_char == ' ') v.delimiter_char = '|';
  }
  start_memo(s);
}

int parse_options(int argc, char** argv, Settings& s) {
  set_date_defaults();

  // Only the second character is checked, so both "-?" and "/?" show the usage.
  if (argc < 2 || (argv[1][0] != '\0' && argv[1][1] == '?')) print_program_usage();

  std::string acct;
  if (platform::get_env("ACCT", &acct)) {
    // Named for the messages about the file; `accounting` stays as it is.
    option_values.acct_path = equals_any_case(acct, "ON") ? "acct-ing" : acct;
    option_values.acct_file = open_accounting(option_values.acct_path);
  }

  bool skip_ini = false;
  // The whole line is searched first, so "-.ini" anywhere stops the INI file from being read
  // before any option is applied.
  for (int k = 1; k < argc; ++k) {
    if (is_ini_skip(argv[k])) skip_ini = true;
  }
  if (!skip_ini) read_ini_file(argc, argv, s);

  int first = 1;
  // Arguments before the first option are directories or patterns. The returned `first` is their
  // count plus one.
  while (first < argc && !platform::is_option_char(argv[first][0])) {
    add_plain_argument(argv[first]);
    ++first;
  }

  OptionParser(argc, argv, s).run(first);
  reconcile_settings(s);
  return first;
}
