// The ASCII-only case fold and the substring searches that colsift and
// repsift share.
#ifndef SIFT_FOLD_H_
#define SIFT_FOLD_H_

#include <cstddef>
#include <string_view>

/// 'a' to 'z' become 'A' to 'Z'; every other byte value (digits,
/// punctuation, bytes 128 to 255) is returned unchanged.
unsigned char fold_upper(unsigned char c);

/// The first position at or after `from` where `needle` occurs in `text`,
/// comparing folded bytes; std::string_view::npos when there is none. An
/// empty needle matches at `from` itself (when `from` lies within the text
/// or at its end).
std::size_t find_folded(std::string_view text, std::string_view needle,
                        std::size_t from = 0);

/// The same search comparing bytes exactly.
std::size_t find_exact(std::string_view text, std::string_view needle,
                       std::size_t from = 0);

/// True when `text` begins with `prefix`, comparing folded bytes.
bool begins_folded(std::string_view text, std::string_view prefix);

#endif  // SIFT_FOLD_H_
