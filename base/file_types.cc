// File types (name patterns), their list file, and the exclusion test.
#include "base/file_types.h"

#include <cstdio>
#include <string>

#include "base/exit_reason.h"
#include "base/settings.h"
#include "platform/charset.h"
#include "platform/file_io.h"

namespace {

// Longest piece of a list-file line taken at once (a 260-byte line buffer).
constexpr std::size_t kListPieceMax = 259;
// A piece shorter than this, its line feed included, is not a file type.
constexpr std::size_t kListPieceMin = 4;

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads the next piece of a text file the way a line read into a 260-byte
// buffer arrives: up to and including the line feed, or 259 characters,
// whichever comes first. CR LF is read as LF (text mode); a lone CR is
// data. False at the end of the file with nothing read.
bool read_piece(std::FILE* file, std::string* piece) {
  piece->clear();
  while (piece->size() < kListPieceMax) {
    int c = std::getc(file);
    if (c == EOF) break;
    if (c == '\r') {
      int next = std::getc(file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, file);
      }
    }
    piece->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !piece->empty();
}

enum class Step { kMatch, kNoMatch, kMalformed };

// Matches the one pattern element at pattern[*p] (not '*') against the
// character c; on a match moves *p past the element.
Step match_element(const char* pattern, std::size_t* p, unsigned char c) {
  std::size_t q = *p;
  char pc = pattern[q];
  if (pc == '?') {
    *p = q + 1;
    return Step::kMatch;
  }
  if (pc == '\\') {
    ++q;
    // A backslash with nothing to quote can match nothing.
    if (pattern[q] == '\0') return Step::kMalformed;
    if (static_cast<unsigned char>(pattern[q]) != c) return Step::kNoMatch;
    *p = q + 1;
    return Step::kMatch;
  }
  if (pc != '[') {
    if (static_cast<unsigned char>(pc) != c) return Step::kNoMatch;
    *p = q + 1;
    return Step::kMatch;
  }

  ++q;
  bool invert = false;
  if (pattern[q] == '!' || pattern[q] == '^') {
    invert = true;
    ++q;
  }
  bool matched = false;
  bool first = true;
  for (;;) {
    if (pattern[q] == '\0') return Step::kMalformed;
    // The first member is taken before a closing ']' is looked for.
    if (!first && pattern[q] == ']') {
      ++q;
      break;
    }
    first = false;
    if (pattern[q] == '\\') {
      ++q;
      if (pattern[q] == '\0') return Step::kMalformed;
    }
    unsigned char low = static_cast<unsigned char>(pattern[q]);
    ++q;
    unsigned char high = low;
    // A '-' right before ']' is an ordinary member, not a range.
    if (pattern[q] == '-' && pattern[q + 1] != ']' && pattern[q + 1] != '\0') {
      ++q;
      if (pattern[q] == '\\') {
        ++q;
        if (pattern[q] == '\0') return Step::kMalformed;
      }
      high = static_cast<unsigned char>(pattern[q]);
      ++q;
    }
    if (low <= c && c <= high) matched = true;
  }
  if (matched == invert) return Step::kNoMatch;
  *p = q;
  return Step::kMatch;
}

}  // namespace

void add_file_spec(const std::string& spec) {
  for (const std::string& entry : option_values.file_spec_list) {
    if (entry == spec) return;
  }
  option_values.file_spec_list.push_back(spec);
}

void load_file_specs(const std::string& path) {
  // Only a regular file is read, and the open never waits: a FIFO, a
  // device or a directory in its place is a list that cannot be opened.
  std::FILE* file = platform::open_input(path);
  if (file == nullptr) {
    std::printf("\nCan't open file extention file %s", platform::console_text(path).c_str());
    end_run(INPUT_FILE);
  }
  std::string piece;
  int count = 0;
  while (read_piece(file, &piece)) {
    if (piece.size() < kListPieceMin) continue;
    ++count;
    if (count >= kMaxFileTypeLines) {
      std::printf("\nMaximum file types allowed for -F option in %s is %d",
                  platform::console_text(path).c_str(), kMaxFileTypeLines);
      std::fclose(file);
      end_run(INPUT_FILE);
    }
    std::size_t end = piece.size();
    while (end > 0 && static_cast<unsigned char>(piece[end - 1]) <= 32) --end;
    piece.resize(end);
    // In the program's own text, as the names it is matched against.
    add_file_spec(platform::system_text_to_utf8(piece));
  }
  std::fclose(file);
}

int is_excluded(const std::string& name) {
  std::string text = name;
  if (settings.case_sensitive == 0) {
    for (char& c : text) c = upper_ascii(c);
  }
  for (const std::string& pattern : option_values.exclude_list) {
    if (wildcard_match(pattern.c_str(), text.c_str()) == 0) return 1;
  }
  return 0;
}

int wildcard_match(const char* pattern, const char* text) {
  // Every element but '*' matches exactly one character, so trying the
  // last '*' at successively later positions finds a match whenever any
  // assignment of runs to the stars does, in time linear per star.
  std::size_t p = 0;
  std::size_t t = 0;
  bool have_star = false;
  std::size_t star_p = 0;
  std::size_t star_t = 0;
  while (text[t] != '\0') {
    if (pattern[p] == '*') {
      ++p;
      have_star = true;
      star_p = p;
      star_t = t;
      continue;
    }
    if (pattern[p] != '\0') {
      Step step = match_element(pattern, &p, static_cast<unsigned char>(text[t]));
      // An element that can never match (an open set, a lone trailing
      // backslash) fails every way of matching.
      if (step == Step::kMalformed) return 1;
      if (step == Step::kMatch) {
        ++t;
        continue;
      }
    }
    if (!have_star) return 1;
    p = star_p;
    t = ++star_t;
  }
  while (pattern[p] == '*') ++p;
  return pattern[p] == '\0' ? 0 : 1;
}
