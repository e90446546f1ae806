// Age and size values: days, calendar dates and their file times.
#include "base/date_args.h"

#include <ctime>
#include <string>

#include "base/settings.h"

namespace {

constexpr std::int64_t kUnixEpochInFileTime = 11644473600LL;  // seconds 1601 -> 1970
// File times count 100-nanosecond units, so ten million of them make one second.
constexpr std::int64_t kFileTimeUnitsPerSecond = 10000000LL;
constexpr int kSecondsPerDay = 86400;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The character at `pos`, or '\0' past the end of the text.
char char_at(const std::string& text, std::size_t pos) {
  return pos < text.size() ? text[pos] : '\0';
}

// The number standing at positions first..last of the text.
int number_at(const std::string& text, std::size_t first, std::size_t last) {
  // A field that starts past the end of the text reads as 0, so a short text such as "1-2" gives
  // day 0 without reading beyond the string; substr also shortens a field that runs past the end.
  if (first >= text.size()) return 0;
  // leading_int skips blanks and takes a sign, so a field is read as atoi would read it: "20"
  // gives 20 and "2-" gives 2.
  return leading_int(text.substr(first, last - first + 1).c_str());
}

std::time_t local_seconds(int month, int day, int year, int hour, int minute, int second) {
  std::tm tm = {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // tm_isdst 0 makes mktime take the time as standard time even when summer time is in force, so
  // summer and winter dates are converted with the same offset and whole days stay 86400 seconds
  // apart.
  tm.tm_isdst = 0;
  return std::mktime(&tm);
}

}  // namespace

std::int32_t leading_int(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  std::int64_t value = 0;
  while (is_digit(*p)) {
    // Digits past 2147483648 are still consumed but no longer added, which keeps the value small
    // enough for 64 bits and leaves the clamps below to act: "99999999999" stops growing at
    // 9999999999 and clamps to 2147483647, while "-2147483648" keeps 2147483648 and negates to the
    // lowest 32-bit value.
    if (value <= 2147483648LL) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) value = 2147483647LL;
  if (value < -2147483648LL) value = -2147483648LL;
  return static_cast<std::int32_t>(value);
}

std::int32_t parse_size(const std::string& text) { return leading_int(text.c_str()); }

std::int64_t calendar_to_file_time(int month, int day, int year, int hour, int minute,
                                   int second) {
  std::int64_t seconds = static_cast<std::int64_t>(
      local_seconds(month, day, year, hour, minute, second));
  // The seconds since 1970 are moved to the 1601 origin before scaling, so a time_t of 0
  // (1970-01-01 UTC) becomes 116444736000000000.
  return (seconds + kUnixEpochInFileTime) * kFileTimeUnitsPerSecond;
}

// Sets the bounds that hold unless an age value changes them; call it before apply_age_value,
// because its day-count path leaves both stamps as they are set here.
void set_date_defaults() {
  option_values.newer_stamp = calendar_to_file_time(1, 1, 1980);
  std::time_t now = std::time(nullptr);
  const std::tm* today = std::localtime(&now);
  // localtime returns null for a time it cannot represent, and older_stamp then keeps its earlier
  // value.
  if (today != nullptr) {
    option_values.older_stamp = calendar_to_file_time(today->tm_mon + 1, today->tm_mday,
                                                      today->tm_year + 1900, 23, 59, 59);
  }
  option_values.newer_days = 0;
  option_values.older_days = 0;
  option_values.greater_size = 0;
  option_values.less_size = 0;
}

// The first two characters decide between month-first and year-first. A text is compact when
// positions 2 and 4 are digits, that is, when no separator follows the first pair.
int date_layout(const std::string& text) {
  int d = number_at(text, 0, 1);
  bool compact = is_digit(char_at(text, 2)) && is_digit(char_at(text, 4));
  if (compact) {
    int length_class = 8;
    // A blank at 5-7 gives class 6; any other non-digit gives its own position (5, 6 or 7), so a
    // six-digit text ending at position 6 is class 6. Eight digits give class 8.
    for (std::size_t pos = 5; pos <= 7; ++pos) {
      char c = char_at(text, pos);
      if (c == ' ') {
        length_class = 6;
        break;
      }
      if (!is_digit(c)) {
        length_class = static_cast<int>(pos);
        break;
      }
    }
    // Six digits: "102005" has first number 10 and reads as MMDDYY, while "201020" has 20 and
    // reads as YYMMDD.
    if (length_class == 6) return d <= 12 ? 0 : 2;
    if (length_class == 8) {
      // Eight digits: a first number up to 13 is month-first ("13012005" included), 14-20 takes
      // the first four digits as the year ("19991231"), and anything above 20 is YYMMDD with two
      // trailing characters.
      if (d <= 13) return 4;
      if (d <= 20) return 6;
      return 2;
    }
    return 0;  // 5 or 7 characters
  }
  int length_class = 8;
  // With a separator, digits at 8 and 9 tell a two-digit year (class 8) from a four-digit one
  // (class 10); class 9 is read as MM-DD-YY.
  if (is_digit(char_at(text, 8))) length_class = is_digit(char_at(text, 9)) ? 10 : 9;
  if (length_class == 8) return d <= 12 ? 8 : 10;
  if (length_class == 9) return 8;
  // "10-20-2005" has first number 10 and reads as MM-DD-YYYY, while "2005-12-01" has 20 and reads
  // as YYYY-MM-DD.
  return d <= 13 ? 12 : 14;
}

namespace {

// Month, day and year as they stand at the positions of the text's layout.
DateFields raw_date_fields(const std::string& text) {
  switch (date_layout(text)) {
    case 0:
      return {number_at(text, 0, 1), number_at(text, 2, 3), number_at(text, 4, 5)};
    case 2:
      return {number_at(text, 2, 3), number_at(text, 4, 5), number_at(text, 0, 1)};
    case 4:
      return {number_at(text, 0, 1), number_at(text, 2, 3), number_at(text, 4, 7)};
    case 6:
      return {number_at(text, 4, 5), number_at(text, 6, 7), number_at(text, 0, 3)};
    case 8:
      return {number_at(text, 0, 1), number_at(text, 3, 4), number_at(text, 6, 7)};
    case 10:
      return {number_at(text, 3, 4), number_at(text, 6, 7), number_at(text, 0, 1)};
    case 12:
      return {number_at(text, 0, 1), number_at(text, 3, 4), number_at(text, 6, 9)};
    default:  // 14
      return {number_at(text, 5, 6), number_at(text, 8, 9), number_at(text, 0, 3)};
  }
}

}  // namespace

DateFields date_fields(const std::string& text) {
  DateFields f = raw_date_fields(text);
  // Any year below 1900 gets 1900 added, so "05" becomes 1905 and a missing year becomes 1900;
  // days_before applies its own two-digit rule instead.
  if (f.year < 1900) f.year += 1900;
  return f;
}

int days_before(const std::string& text, std::time_t now) {
  // The date is read by its layout, as for the stamp, so that year-first
  // values (2005-12-01, 99-12-31) count from the same day the stamp names.
  // Two-digit years are taken as 1911-1999 or 2000-2010.
  DateFields f = raw_date_fields(text);
  if (f.year >= 11 && f.year <= 99) {
    f.year += 1900;
  } else if (f.year >= 0 && f.year <= 10) {
    f.year += 2000;
  } else if (f.year < 1900) {
    f.year += 1900;
  }
  std::time_t midnight = local_seconds(f.month, f.day, f.year, 0, 0, 0);
  std::int64_t diff = static_cast<std::int64_t>(now) - static_cast<std::int64_t>(midnight);
  // Integer division truncates toward zero: midnight of 09-02-2010 measured against noon of
  // 08-30-2010 is -2.5 days and gives -2.
  return static_cast<int>(diff / kSecondsPerDay);
}

int days_before_today(const std::string& text) { return days_before(text, std::time(nullptr)); }

void apply_age_value(const std::string& value, AgeBound bound) {
  // The value is cut to kMaxDateLen characters before the separator test, so a separator past
  // position 18 is not seen.
  std::string text = value.substr(0, kMaxDateLen);
  int* days = bound == AgeBound::kOlder ? &option_values.older_days : &option_values.newer_days;
  // Without a separator the value is a day count: "30" gives 30, "abc" gives 0, and the stamp
  // keeps its current value.
  if (text.find_first_of("-/\\") == std::string::npos) {
    *days = leading_int(text.c_str());
    return;
  }
  // Every character is scanned, so the marks come from letters anywhere in the value; a mark once
  // set to 1 is never cleared here.
  for (char c : text) {
    char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == 'a') option_values.date_use_access = 1;
    if (lower == 'c') option_values.date_use_create = 1;
    if (lower == 'w') option_values.date_use_write = 1;
  }
  *days = days_before_today(text);
  DateFields f = date_fields(text);
  std::int64_t stamp = calendar_to_file_time(f.month, f.day, f.year);
  if (bound == AgeBound::kOlder) {
    option_values.older_stamp = stamp;
  } else {
    option_values.newer_stamp = stamp;
  }
}
