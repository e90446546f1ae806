#include "base/formatting.h"

#include <algorithm>
#include <cstring>

#include "platform/path.h"

namespace {

constexpr char kSep = platform::kPathSep;

// The characters of `text` from `start`, at most `count` of them, stopping
// early at the end of the text (as "%.Ns" does on a C string).
std::string part(const char* text, std::size_t start, std::size_t count) {
  if (!text) return std::string();
  const std::size_t len = std::strlen(text);
  if (start >= len) return std::string();
  return std::string(text + start, std::min(count, len - start));
}

}  // namespace

std::string fit_path_drive(const std::string& path, int width) {
  if (width < 8 || static_cast<std::size_t>(width) >= path.size()) return path;
  std::string result = path.substr(0, 2);
  result += kSep;
  result += "...";
  // The tail begins at the first separator among the last `budget`
  // characters, so that the result stays within the width.
  const std::size_t budget = static_cast<std::size_t>(width) - result.size();
  const std::size_t window = path.size() > budget ? path.size() - budget : 0;
  std::size_t from = path.find(kSep, window);
  if (from == std::string::npos) {
    from = path.rfind(kSep);
    if (from == std::string::npos) from = 0;
  }
  result.append(path, from, std::string::npos);
  return result;
}

std::string fit_path_head(const std::string& path, int width) {
  if (width < 11 || static_cast<std::size_t>(width) >= path.size()) return path;
  const std::size_t last = path.rfind(kSep);
  const std::size_t tail_at = last == std::string::npos ? 0 : last;
  const std::size_t tail_len = path.size() - tail_at;
  const std::size_t keep = static_cast<std::size_t>(width) - 3;
  if (tail_len > keep) {
    // The last component alone is too long: keep the end of the path, so
    // that the name's ending stays visible and the column width holds.
    return "..." + path.substr(path.size() - keep);
  }
  return path.substr(0, keep - tail_len) + "..." + path.substr(tail_at);
}

std::string group_thousands(std::int64_t value) {
  // Work on the magnitude as unsigned: negating the most negative value in
  // a signed type would overflow.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  char digits[32];
  std::size_t pos = sizeof(digits);
  int in_group = 0;
  do {
    if (in_group == 3) {
      digits[--pos] = ',';
      in_group = 0;
    }
    digits[--pos] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++in_group;
  } while (magnitude != 0);
  if (value < 0) digits[--pos] = '-';
  return std::string(digits + pos, sizeof(digits) - pos);
}

std::string build_version(const char* date, const char* time, const char* suffix) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string text = part(date, 9, 2) + ".";
  const std::string month = part(date, 0, 3);
  for (int m = 0; m < 12; ++m) {
    if (month == kMonths[m]) {
      text += static_cast<char>('0' + (m + 1) / 10);
      text += static_cast<char>('0' + (m + 1) % 10);
      break;
    }
  }
  std::string day = part(date, 4, 2);
  if (!day.empty() && day[0] == ' ') day[0] = '0';
  text += "." + day + "." + part(time, 0, 5);
  for (char& c : text) {
    if (c == ':') c = '.';
  }
  if (suffix) text += suffix;
  return text;
}
