// The ASCII-only case fold and the substring searches that colsift and
// repsift share.
#ifndef SIFT_FOLD_H_
#define SIFT_FOLD_H_

#include <cstddef>
#include <string_view>

/// 'a' to 'z' become 'A' to 'Z'; every other byte value (digits,
/// punctuation, bytes 128 to 255) is returned unchanged.
inline unsigned char fold_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

/// The first position at or after `from` where `needle` occurs in `text`,
/// comparing folded bytes; std::string_view::npos when there is none. An
/// empty needle matches at `from` itself (when `from` lies within the text
/// or at its end). The starts whose first two bytes match are found 32 at
/// a time where the processor has SSE2, 8 at a time elsewhere.
std::size_t find_folded(std::string_view text, std::string_view needle,
                        std::size_t from = 0);

/// The same search comparing bytes exactly (as std::string_view::find).
std::size_t find_exact(std::string_view text, std::string_view needle,
                       std::size_t from = 0);

/// True when `text` begins with `prefix`, comparing folded bytes.
bool begins_folded(std::string_view text, std::string_view prefix);

#endif  // SIFT_FOLD_H_
