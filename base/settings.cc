// The Settings record, the option values and their start-up defaults.
#include "base/settings.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "base/run_state.h"
#include "lib/generic7.h"

// <ctime> need not declare the C library's time-zone state; <time.h> does.
#include <time.h>

Settings settings;
OptionValues option_values;

std::string zone_abbreviation(const std::string& zone_name) {
  std::string result;
  if (zone_name.find(' ') != std::string::npos) {
    result += zone_name[0];
    for (std::size_t i = 0; i + 1 < zone_name.size(); ++i) {
      if (zone_name[i] == ' ') result += zone_name[i + 1];
    }
  } else {
    result = zone_name.substr(0, 3);
  }
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  result = result.substr(0, 3);
  if (result.empty()) result = "TZ0";
  return result;
}

void apply_startup_defaults() {
  secondary_list = stderr;
  settings.zulu = 0;
  settings.time_kind = 'w';
  if (env_contains("RESET", "ON", 0)) settings.reset = 1;
  settings.show_times = 1;
  if (env_contains("SILENT", "ON", 0)) settings.silent = 1;
  run_totals.start_time = static_cast<std::int64_t>(std::time(nullptr));
  // Reads TZ when it is set, else the system's zone.
  tzset();
  const char* standard_name = tzname[0];
  option_values.tz_name = zone_abbreviation(standard_name != nullptr ? standard_name : "");
}

int parse_jobs(const std::string& text) {
  if (text.empty() || text.size() > 3) return 0;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= kMaxJobs ? n : 0;
}
