// Age and size values of the options: days or a calendar date, bytes.
#ifndef BASE_DATE_ARGS_H_
#define BASE_DATE_ARGS_H_

#include <cstdint>
#include <ctime>
#include <string>

/// Longest date value looked at; longer values are cut to this length.
inline constexpr std::size_t kMaxDateLen = 19;

/// Which bound an age value sets.
enum class AgeBound { kOlder, kNewer };

/// Sets the date defaults of argument parsing: newer_stamp 01-01-1980
/// 00:00:00 local time, older_stamp today 23:59:59 local time, both day
/// counts and both sizes 0.
void set_date_defaults();

/// Applies an age value (of -g/-l, --old/--new, OLDER/NEWER). A value
/// holding '-', '/' or '\' is a date: its letters a, c, w (any case) set
/// the time-choice marks, the bound's day count becomes the days before
/// today and its stamp the date at 00:00:00. Any other value is a day
/// count (leading digits, 0 when none); the stamp is then left alone.
void apply_age_value(const std::string& value, AgeBound bound);

/// The layout code of a date text: 0 MMDDYY, 2 YYMMDD, 4 MMDDYYYY,
/// 6 YYYYMMDD, 8 MM-DD-YY, 10 YY-MM-DD, 12 MM-DD-YYYY, 14 YYYY-MM-DD.
int date_layout(const std::string& text);

struct DateFields {
  int month = 0;
  int day = 0;
  int year = 0;
};

/// Month, day and year read at the positions of the text's layout; a year
/// below 1900 gets 1900 added.
DateFields date_fields(const std::string& text);

/// Whole days from local midnight of the date in `text` to `now`
/// (negative for a date after now). The date is read by its layout, with
/// two-digit years 11-99 as 1911-1999 and 00-10 as 2000-2010.
int days_before(const std::string& text, std::time_t now);

/// days_before with the current time.
int days_before_today(const std::string& text);

/// The 64-bit file time (100 ns units since 1601-01-01 UTC) of a local
/// calendar time, daylight saving time taken as not in effect.
std::int64_t calendar_to_file_time(int month, int day, int year, int hour = 0, int minute = 0,
                                   int second = 0);

/// A decimal integer at the start of `text` as the C library's atoi reads
/// it (blanks, sign, digits), held to the 32-bit range; 0 when none.
std::int32_t leading_int(const char* text);

/// A size value in bytes (leading sign and digits).
std::int32_t parse_size(const std::string& text);

#endif  // BASE_DATE_ARGS_H_
