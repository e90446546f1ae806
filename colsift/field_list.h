// colsift's list of search strings: from the command line or a field file.
#ifndef COLSIFT_FIELD_LIST_H_
#define COLSIFT_FIELD_LIST_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

/// Where the isolated text of a found string begins.
enum class LabelMode {
  kAfterColonBlank = -1,  ///< two characters after the first colon
  kAfterColon = 0,        ///< right after the first colon
  kKeepLabel = 1,         ///< at the found string itself
};

/// One search string and where its isolated text begins.
struct FieldSpec {
  std::string text;
  LabelMode label_mode = LabelMode::kKeepLabel;
};

/// At most this many search strings are taken; the rest is ignored.
inline constexpr std::size_t kMaxFields = 256;

/// A field-file line is read in pieces of at most this many characters.
inline constexpr std::size_t kFieldLineLimit = 254;

/// The entry a field-file piece (line end included when it has one) gives:
/// false for a piece shorter than 6 characters, line end counted. A last
/// character 'X' of the text selects kAfterColon, 'x' kAfterColonBlank,
/// and is removed; anything else keeps the label. Nothing is trimmed.
bool parse_field_line(const std::string& piece, FieldSpec* spec);

/// Reads the entries of a field file (at most kMaxFields). False when the
/// file cannot be read.
bool read_field_file(std::FILE* file, std::vector<FieldSpec>* fields);

/// Takes the search strings of the command line, `args` being the items
/// from the second argument on: each becomes a kAfterColon entry, up to
/// kMaxFields of them; an item beginning with '-' stops the list and
/// selects carriage-return removal only. Returns true in that case.
bool fields_from_args(const std::vector<std::string>& args, std::vector<FieldSpec>* fields);

#endif  // COLSIFT_FIELD_LIST_H_
