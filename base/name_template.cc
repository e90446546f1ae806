// Date and computer-name templates in output file names.
#include "base/name_template.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/fs.h"
#include "platform/path.h"

namespace {

// Longest computer name taken into a file name.
constexpr std::size_t kMaxComputerName = 259;

// The word is searched for and compared with case. It is also used to step past the matched text:
// the array's size minus its terminator.
const char kComputerName[] = "COMPUTERNAME";

bool starts_with_at(const std::string& text, std::size_t pos, const char* word) {
  return text.compare(pos, std::char_traits<char>::length(word), word) == 0;
}

// Pads to at least two digits with a leading zero, so 5 becomes "05"; a wider value keeps all its
// digits.
std::string two_digits(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

// Where the template begins, or npos.
std::size_t template_start(const std::string& name) {
  // The markers are tried in this order, and the first one found anywhere wins. So a name holding
  // both "|YYYY" and "|MMDD" starts at the MMDD, as in "C:|OUT|YYYY|MMDD.TXT".
  for (const char* word : {"MMDD", "YYYY", "YYMM"}) {
    std::string marker(1, platform::kPathSep);
    marker += word;
    std::size_t at = name.find(marker);
    // Adding one leaves the separator in the untouched prefix.
    if (at != std::string::npos) return at + 1;
  }
  // COMPUTERNAME needs no separator before it, and its own position is the start.
  return name.find(kComputerName);
}

}  // namespace

bool has_name_template(const std::string& name) {
  return template_start(name) != std::string::npos;
}

std::string expand_name_template(const std::string& name, const std::tm& local_time,
                                 const std::tm& utc_time, const std::string& computer) {
  std::size_t start = template_start(name);
  if (start == std::string::npos) return name;
  std::size_t dot = name.find('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  std::string tail = name.substr(start);
  // The 'G' may sit anywhere after the start, including in the extension, as in ".LOG".
  const std::tm& when = tail.find('G') != std::string::npos ? utc_time : local_time;

  std::string expanded;
  std::size_t i = 0;
  while (i < tail.size()) {
    // Longer tokens are tested before shorter ones, so "YYYY" is never read as two "YY".
    if (starts_with_at(tail, i, kComputerName)) {
      expanded += computer.substr(0, kMaxComputerName);
      i += sizeof kComputerName - 1;
    } else if (starts_with_at(tail, i, "YYYY")) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d", when.tm_year + 1900);
      expanded += buf;
      i += 4;
    } else if (starts_with_at(tail, i, "YY")) {
      // This gives the year minus 2000, so 2010 gives "10".
      expanded += two_digits(when.tm_year + 1900 - 2000);
      i += 2;
    } else if (starts_with_at(tail, i, "MM")) {
      expanded += two_digits(when.tm_mon + 1);
      i += 2;
    } else if (starts_with_at(tail, i, "DD")) {
      expanded += two_digits(when.tm_mday);
      i += 2;
    } else if (starts_with_at(tail, i, "HH") || starts_with_at(tail, i, "hh")) {
      // Both hour spellings put an underscore before the hour. For example, "DDHHmm" at 01:05 on
      // the 31st gives "31_0105".
      expanded += '_';
      expanded += two_digits(when.tm_hour);
      i += 2;
    } else if (starts_with_at(tail, i, "mm")) {
      expanded += two_digits(when.tm_min);
      i += 2;
    } else {
      // This also drops the extension text inside the tail, such as ".TXT", and any separators or
      // underscores. The extension is restored on return.
      ++i;  // any other character is dropped
    }
  }
  // Traced example: "C:|OUT|YYYYMMDD.TXT" starts at 7, and the tail gives "20100831". The prefix
  // "C:|OUT|" and ext ".TXT" are then joined around it.
  return name.substr(0, start) + expanded + ext;
}

void expand_name_template(std::string* name) {
  std::time_t now = std::time(nullptr);
  std::tm local_time = {};
  std::tm utc_time = {};
  // If the conversion fails, a null pointer is returned and the zeroed struct is kept.
  if (const std::tm* t = std::localtime(&now)) local_time = *t;
  if (const std::tm* t = std::gmtime(&now)) utc_time = *t;
  std::string computer;
  // A failed lookup leaves the name empty, so COMPUTERNAME expands to nothing.
  if (!platform::computer_name(&computer)) computer.clear();
  *name = expand_name_template(*name, local_time, utc_time, computer);
}
