// Small ASCII text helpers of the configuration code: letter case and
// prefix tests that leave bytes outside 'a'-'z' / 'A'-'Z' alone, whatever
// the locale.
#ifndef BASE_ASCII_TEXT_H_
#define BASE_ASCII_TEXT_H_

#include <cstring>
#include <string>

inline char upper_ascii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// `text` with its ASCII letters upper-cased.
inline std::string upper_text(std::string text) {
  for (char& c : text) c = upper_ascii(c);
  return text;
}

/// True when `text` begins with `prefix` (exact bytes).
inline bool begins_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

/// True when `text` begins with `prefix`, ASCII letters compared without case.
inline bool begins_with_any_case(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++prefix, ++text) {
    if (*text == '\0' || upper_ascii(*text) != upper_ascii(*prefix)) return false;
  }
  return true;
}

/// True when the two texts are equal, ASCII letters compared without case.
inline bool equals_any_case(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && begins_with_any_case(a.c_str(), b);
}

#endif  // BASE_ASCII_TEXT_H_
