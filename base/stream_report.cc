// The records of the named streams of a directory, laid out in the
// columns of a file-listing record, on standard output.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file_times.h"
#include "base/formatting.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/streams.h"
#include "platform/charset.h"
#include "platform/path.h"
#include "platform/streams.h"

namespace {

// The source reference that the messages of this module carry.
constexpr const char* kSource = "stream_report.cc";

// No run of blanks in a record is longer than this.
constexpr int kBlankRow = 46;

// ":NAME:$DATA" cut at its second colon: ":NAME".
std::string cut_stream_name(const std::string& name) {
  const std::size_t second = name.find(':', 1);
  return second == std::string::npos ? name : name.substr(0, second);
}

std::string blanks(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

// The size right-aligned in 20 characters, a blank where a sign would be.
std::string size_column(std::uint64_t size) {
  std::string text = " " + std::to_string(size);
  if (text.size() < 20) text.insert(0, 20 - text.size(), ' ');
  return text;
}

// "MM/DD/YYYY<d>HH:MM<letter><d>" for one time.
std::string time_column(const TimeParts& t, char letter, char delim) {
  char buf[96];
  std::snprintf(buf, sizeof(buf), "%02d/%02d/%4d%c%02d:%02d%c%c", static_cast<int>(t.month),
                static_cast<int>(t.day), static_cast<int>(t.year), delim, static_cast<int>(t.hour),
                static_cast<int>(t.minute), letter, delim);
  return buf;
}

std::string times_field(const FileTimes& times, char delim) {
  switch (settings.time_kind) {
    case 'a':
      return time_column(times.access, 'a', delim);
    case 'c':
      return time_column(times.creation, 'c', delim);
    case 'w':
    case 'm':
      return time_column(times.write, 'w', delim);
    case '3':
      return blanks(kBlankRow) + delim + blanks(3) + delim;
    default:
      return std::string();
  }
}

std::string zone_field(char delim) {
  if (settings.zulu) return std::string("GMT") + delim;
  std::string zone = option_values.tz_name.substr(0, 3);
  return blanks(3 - static_cast<int>(zone.size())) + zone + delim;
}

// The name column: the last component and the stream name padded to the
// width given, or the full name shortened, padded and cut to `width`.
std::string name_field(const std::string& last, const std::string& cut, const std::string& full,
                       char delim) {
  if (settings.name_only) {
    const std::string name = last + cut;
    const int pad = std::min(settings.width_given - static_cast<int>(name.size()), kBlankRow);
    return name + blanks(pad) + delim;
  }
  const int width = std::max(static_cast<int>(settings.width), 0);
  const std::string shown = option_values.width_mode < 3 ? fit_path_drive(full, width)
                                                          : fit_path_head(full, width);
  std::string column = shown.substr(0, static_cast<std::size_t>(width));
  column += blanks(width - static_cast<int>(column.size()));
  return column + delim;
}

}  // namespace

void report_streams(int count, const std::string& path, const std::vector<StreamEntry>& table) {
  std::string dir = path;
  if (!dir.empty() && dir.back() == platform::kPathSep) dir.pop_back();
  const std::size_t sep = dir.rfind(platform::kPathSep);
  const std::string last = sep == std::string::npos ? dir : dir.substr(sep + 1);
  const char delim = option_values.delimiter_char;
  const int n = std::min(count, static_cast<int>(table.size()));
  for (int i = 0; i < n; ++i) {
    const StreamEntry& entry = table[static_cast<std::size_t>(i)];
    const std::string cut = cut_stream_name(entry.name);
    const std::string full = dir + cut;
    FileTimes times;  // the zero time unless read
    if (get_file_times(platform::stream_time_path(dir, cut), &times, settings.zulu != 0) != 0)
      std::printf("\n%d %s\nCouldn't get filetime for %s", 317, kSource,
                  platform::console_text(full).c_str());
    ++run_totals.files_done;
    run_totals.bytes_done += entry.size;

    std::string record = name_field(platform::console_text(last), platform::console_text(cut),
                                    platform::console_text(full), delim);
    if (settings.path_only) {
      record += '\n';
    } else {
      record += ' ' + size_column(entry.size) + delim;
      if (settings.time_kind != '0' && settings.show_times) record += times_field(times, delim);
      if (settings.time_kind != '0') record += zone_field(delim);
      record += std::string("Dadata") + delim;
      if (settings.short_names) record += blanks(16) + delim;
      record += '\n';
    }
    std::fwrite(record.data(), 1, record.size(), stdout);
  }
}
