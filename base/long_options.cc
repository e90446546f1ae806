// The "--" options of the command line.
//
// The names are tested in a fixed order and the first match decides. Most
// names match in two exact forms, all upper case or all lower case (REC or
// rec, never Rec); some ignore case altogether; four match only whole.
#include "base/long_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ascii_text.h"
#include "base/date_args.h"
#include "base/exit_reason.h"
#include "base/file_types.h"
#include "base/options.h"
#include "base/run_log.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/path.h"

namespace {

enum class Match { kTwoCase, kAnyCase, kExact };

// The option text split at its first '='.
struct Given {
  const char* text;
  bool has_value;     // an '=' follows the name
  std::string value;  // the text after the first '='
};

// What an option does with its value; returns 0 (accepted) or 1 (refused).
using Apply = int (*)(const Given&, Settings&);

struct LongOption {
  Match match;
  const char* names[4];  // null-terminated when shorter
  Apply apply;
};

bool name_matches(const LongOption& o, const char* text) {
  for (const char* name : o.names) {
    if (name == nullptr) break;
    switch (o.match) {
      case Match::kTwoCase:
        if (begins_with(text, name)) return true;
        break;
      case Match::kAnyCase:
        if (begins_with_any_case(text, name)) return true;
        break;
      case Match::kExact:
        if (std::string(text) == name) return true;
        break;
    }
  }
  return false;
}

// A required value is '=' and at least one character after it.
bool has_required(const Given& g) { return g.has_value && !g.value.empty(); }

// No value, "ON" or "on" switch on; "OFF" or "off" switch off; anything
// else refuses the option.
int apply_on_off(const Given& g, std::int32_t* flag) {
  if (!g.has_value || g.value == "ON" || g.value == "on") {
    *flag = 1;
    return 0;
  }
  if (g.value == "OFF" || g.value == "off") {
    *flag = 0;
    return 0;
  }
  return 1;
}

constexpr std::size_t kMaxMemoNameLen = 259;

int on_append(const Given&, Settings& s) {
  s.append = 1;
  return 0;
}

int on_accounting(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.accounting = 1;
  set_accounting_path(platform::full_path(g.value).substr(0, kMaxAcctPathLen),
                      AccountingSource::kLongOption, g.value);
  return 0;
}

int on_comment(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.comment = 1;
  option_values.comment_text = g.value.substr(0, kMaxCommentLen);
  return 0;
}

int on_crc(const Given&, Settings& s) {
  s.crc = 1;
  s.sha1 = 0;
  s.hash = 0;
  return 0;
}

int on_delimiter(const Given& g, Settings&) {
  if (!has_required(g)) return 1;
  char& c = option_values.delimiter_char;
  if (g.value.size() == 1)
    c = g.value[0];
  else if (g.value == "pipe")
    c = '|';
  else
    c = static_cast<char>(leading_int(g.value.c_str()));
  return 0;
}

// Appends to the exclusion list, which grows as needed (-x, which replaces
// the list, keeps its limit).
int on_exclude(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.exclude = 1;
  option_values.exclude_list.push_back(upper_text(g.value));
  return 0;
}

int on_ext(const Given&, Settings& s) {
  s.ext = 1;
  option_values.short_name_len = 32;
  s.short_name_mode = 2;
  return 0;
}

int on_file(const Given& g, Settings&) {
  if (!has_required(g)) return 1;
  add_file_spec(g.value);
  return 0;
}

int on_files(const Given& g, Settings&) {
  if (!has_required(g)) return 1;
  load_file_specs(g.value);
  return 0;
}

// --follow: links to files are read as the files they lead to.
int on_follow(const Given&, Settings& s) {
  s.follow = 1;
  return 0;
}

int on_greater(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.greater = 1;
  option_values.greater_size = parse_size(g.value);
  return 0;
}

int on_file_id(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.file_id = 1;
  option_values.file_id_text = g.value;
  return 0;
}

int on_hashset(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.hashset = 1;
  option_values.hashset_name = g.value;
  return 0;
}

int on_hash(const Given&, Settings& s) {
  s.hash = 1;
  s.older_date = 1;
  return 0;
}

int on_immediate(const Given&, Settings& s) {
  s.immediate = 1;
  return 0;
}

// --jobs=N: N files converted at once (1 to kMaxJobs); anything else is
// refused.
int on_jobs(const Given& g, Settings&) {
  if (!has_required(g)) return 1;
  const int jobs = parse_jobs(g.value);
  if (jobs == 0) return 1;
  option_values.jobs = jobs;
  return 0;
}

int on_less(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.less_than = 1;
  option_values.less_size = parse_size(g.value);
  return 0;
}

// --manifest=FILE names the file the digests of every input read and every
// copy written are appended to (the program opens it before the work).
int on_manifest(const Given& g, Settings&) {
  if (!has_required(g)) return 1;
  option_values.manifest_path = platform::full_path(g.value).substr(0, kMaxNameLen);
  return 0;
}

int on_memo(const Given& g, Settings& s) {
  s.memo = 1;
  if (g.has_value && !g.value.empty())
    choose_memo_file(platform::full_path(g.value).substr(0, kMaxMemoNameLen));
  else
    choose_memo_file(std::string());
  return 0;
}

// --mirror=DIR: the copies go below DIR instead of beside their inputs.
// The name is kept whole: a directory cut short would put them elsewhere.
int on_mirror(const Given& g, Settings&) {
  if (!has_required(g)) return 1;
  option_values.mirror_dir = mirror_directory(g.value);
  return 0;
}

int on_name_after(const Given& g, Settings& s) {
  s.name_after = 1;
  if (g.has_value) option_values.name_after_len = leading_int(g.value.c_str());
  return 0;
}

int on_newer(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.aging = 1;
  s.newer_date = 1;
  apply_age_value(g.value, AgeBound::kNewer);
  return 0;
}

int on_noxml(const Given&, Settings& s) {
  s.noxml = 1;
  return 0;
}

int on_older(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.aging = 1;
  s.older_date = 1;
  apply_age_value(g.value, AgeBound::kOlder);
  return 0;
}

int on_output(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  OptionValues& v = option_values;
  s.output = 1;
  s.append = 0;
  v.output_name = platform::full_path(g.value).substr(0, kMaxNameLen);
  if (!v.output_name.empty()) v.output_drive = upper_ascii(v.output_name[0]) - 'A';
  return 0;
}

int on_path(const Given& g, Settings&) {
  if (!has_required(g)) return 1;
  add_start_path(g.value);
  return 0;
}

int on_pause(const Given&, Settings& s) {
  s.pause = 1;
  return 0;
}

int on_recurse(const Given& g, Settings& s) { return apply_on_off(g, &s.recurse); }
int on_reset(const Given& g, Settings& s) { return apply_on_off(g, &s.reset); }
int on_stream(const Given& g, Settings& s) { return apply_on_off(g, &s.stream); }
int on_verbose(const Given& g, Settings& s) { return apply_on_off(g, &s.silent); }

int on_sha1(const Given&, Settings& s) {
  s.sha1 = 1;
  return 0;
}
int on_sha2(const Given&, Settings& s) {
  s.sha2 = 1;
  return 0;
}
int on_sha3(const Given&, Settings& s) {
  s.sha3 = 1;
  return 0;
}
int on_sha5(const Given&, Settings& s) {
  s.sha5 = 1;
  return 0;
}

int on_variable(const Given&, Settings& s) {
  s.variable = 1;
  return 0;
}

// --text selects the readable-text conversion (of XML with --noxml).
int on_text(const Given&, Settings& s) {
  s.text = 1;
  return 0;
}

int on_width(const Given& g, Settings& s) {
  if (!has_required(g)) return 1;
  s.width = leading_int(g.value.c_str());
  ++option_values.width_mode;
  return 0;
}

// The table in the order of testing. --sour is handled before it is
// consulted (its empty form goes on down the table as another text).
const LongOption kLongOptions[] = {
    {Match::kTwoCase, {"APP", "app"}, on_append},
    {Match::kTwoCase, {"ACC", "acc", "LOG", "log"}, on_accounting},
    {Match::kTwoCase, {"COM", "com"}, on_comment},
    {Match::kTwoCase, {"CRC", "crc"}, on_crc},
    {Match::kTwoCase, {"DEL", "del"}, on_delimiter},
    {Match::kAnyCase, {"EXC", "NOT"}, on_exclude},
    {Match::kAnyCase, {"EXT"}, on_ext},
    {Match::kAnyCase, {"FILE="}, on_file},
    {Match::kAnyCase, {"FILES="}, on_files},
    {Match::kTwoCase, {"FOLLOW", "follow"}, on_follow},
    {Match::kTwoCase, {"GRE", "gre"}, on_greater},
    {Match::kAnyCase, {"FILE_ID", "FILEID"}, on_file_id},
    {Match::kAnyCase, {"HASHSET"}, on_hashset},
    {Match::kTwoCase, {"HASH", "hash"}, on_hash},
    {Match::kTwoCase, {"MD5", "md5"}, on_hash},
    {Match::kTwoCase, {"IM", "im"}, on_immediate},
    {Match::kTwoCase, {"JOBS", "jobs"}, on_jobs},
    {Match::kTwoCase, {"LES", "les"}, on_less},
    {Match::kTwoCase, {"MAN", "man"}, on_manifest},
    {Match::kTwoCase, {"MEMO", "memo"}, on_memo},
    {Match::kTwoCase, {"MIRROR", "mirror"}, on_mirror},
    {Match::kAnyCase, {"NAME"}, on_name_after},
    {Match::kTwoCase, {"NEW", "new"}, on_newer},
    {Match::kAnyCase, {"NOXML", "XML"}, on_noxml},
    {Match::kTwoCase, {"OLD", "old"}, on_older},
    {Match::kTwoCase, {"OUT", "out"}, on_output},
    {Match::kAnyCase, {"PATH"}, on_path},
    {Match::kAnyCase, {"PAU"}, on_pause},
    {Match::kTwoCase, {"REC", "rec"}, on_recurse},
    {Match::kTwoCase, {"RES", "res"}, on_reset},
    {Match::kExact, {"SHA1", "sha1", "SHA", "sha"}, on_sha1},
    {Match::kTwoCase, {"SHA2", "sha2"}, on_sha2},
    {Match::kTwoCase, {"SHA3", "sha3"}, on_sha3},
    {Match::kTwoCase, {"SHA5", "sha5"}, on_sha5},
    {Match::kTwoCase, {"sour", "SOUR"}, nullptr},
    {Match::kTwoCase, {"STR", "str"}, on_stream},
    {Match::kTwoCase, {"TEXT", "text"}, on_text},
    {Match::kTwoCase, {"VAR", "var"}, on_variable},
    {Match::kTwoCase, {"VER", "ver"}, on_verbose},
    {Match::kTwoCase, {"WID", "wid"}, on_width},
};

Given split_option(const char* text) {
  Given g{text, false, std::string()};
  const char* eq = std::strchr(text, '=');
  if (eq != nullptr) {
    g.has_value = true;
    g.value = eq + 1;
  }
  return g;
}

void report_ignored(const char* text) {
  std::printf("\nIllegal or incomplete minusminus option of \"--%s\" IGNORED\n",
              platform::console_text(text).c_str());
  std::printf("Please check the option compatability and rerun if necessary\n");
  std::fflush(stdout);
  platform::pause_seconds(3);
}

// --sour=FILE opens FILE for reading; a file that cannot be opened ends
// the process at once (an accounting file still gets its closing lines).
void open_source(const std::string& name, Settings& s) {
  std::FILE* f = platform::open_input(name);
  if (f == nullptr) {
    std::printf("\nCannot find/open %s", platform::console_text(name).c_str());
    exit_directly(INPUT_FILE, "a --sour= file that cannot be opened");
  }
  if (option_values.source_file != nullptr) std::fclose(option_values.source_file);
  option_values.source_file = f;
  s.source = 1;
}

}  // namespace

int apply_long_option(const char* text, Settings& s) {
  for (const LongOption& o : kLongOptions) {
    if (!name_matches(o, text)) continue;
    const Given g = split_option(text);
    if (o.apply != nullptr) return o.apply(g, s);
    // --sour: with a file name it is taken; with '=' alone the rest of
    // the table sees "=" (which nothing matches); without '=' it is
    // ignored like an unknown name.
    if (has_required(g)) {
      open_source(g.value, s);
      return 0;
    }
    if (g.has_value) text = "=";
    break;
  }
  report_ignored(text);
  return 0;
}
