// The grouped number family of Generic7: decimal digits with a ',' between
// groups of three, counted from the right.
//
// The members differ in their conversion (see lib/generic7.h). Results are
// sized from the digits, so no member has a field that can overflow; for
// the values each member is meant for (at least 0, below its documented
// limit) the texts are exactly those of the fixed fields: no blanks in
// front, no ',' before the first digit. A negative value keeps its sign in
// front of the grouped digits.
#include <cmath>
#include <cstdio>
#include <string>

#include "lib/generic7.h"

namespace {

// Inserts the commas into `digits` (decimal digits only).
std::string group_digits(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Groups a decimal text that may carry a leading '-'. Anything that is not
// a plain run of digits ("inf", "nan" from a double) comes back unchanged.
std::string group_text(const std::string& text) {
  std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  if (start == text.size()) return text;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return text;
  }
  return text.substr(0, start) + group_digits(text.substr(start));
}

// "%.0f" (or "%.0f" of an already whole value) sized from the value: a
// double's whole-number text can be over 300 characters long.
std::string whole_text(double value) {
  int len = std::snprintf(nullptr, 0, "%.0f", value);
  if (len <= 0) return std::string();
  std::string text(static_cast<std::size_t>(len) + 1, '\0');
  std::snprintf(&text[0], text.size(), "%.0f", value);
  text.resize(static_cast<std::size_t>(len));
  return text;
}

}  // namespace

// "%ld" of the value. The text is never cut: every value of a 32-bit long
// fits the 10 digits (13 characters grouped) of the documented field, and a
// 64-bit long's larger values keep all their digits rather than losing the
// low ones.
std::string format_grouped_long(long value, int group) {
  std::string text = std::to_string(value);
  return group ? group_text(text) : text;
}

std::string format_grouped_int(int value) { return group_text(std::to_string(value)); }

// Rounded to a whole number by "%.0f"; grouped only when asked.
std::string format_grouped_whole(double value, int group) {
  std::string text = whole_text(value);
  return group ? group_text(text) : text;
}

// The integer part of the value, cut (not rounded). A double below 10^18
// holds far fewer than 20 significant digits, so its exact integer part is
// what a 20-digit exponent-free conversion shows. Values between 0 and 1
// give "0".
std::string format_grouped_double(double value, int group) {
  double whole = std::trunc(value);
  if (whole == 0.0) whole = 0.0;  // no "-0" for values between -1 and 0
  std::string text = whole_text(whole);
  return group ? group_text(text) : text;
}
