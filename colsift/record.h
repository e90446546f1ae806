// colsift's record rules: the first-record checks and the copy of one
// record with the requested fields isolated.
#ifndef COLSIFT_RECORD_H_
#define COLSIFT_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "colsift/field_list.h"
#include "sift/sift_io.h"

/// Records shorter than this (line end counted) are skipped, not counted.
inline constexpr std::size_t kMinRecordLength = 3;

/// What the record loop does with each record.
struct SiftSettings {
  std::vector<FieldSpec> fields;
  bool ignore_case = false;  ///< the first search of each string folds case
  bool cr_only = false;      ///< only blank carriage returns
};

/// True when the first record `line` (line end included) holds a comma
/// directly followed by a double quote, the quote being neither of its
/// last two characters.
bool looks_like_csv(const std::string& line);

/// True when `line` holds a tab somewhere from its first character to
/// the third-last one (line end counted), the very first character left
/// out.
bool has_usable_tab(const std::string& line);

/// True when the program, started under `argv0`, ignores case: the
/// file-name part of the absolute name, without extension, holds no
/// lower-case ASCII letter.
bool name_ignores_case(const std::string& argv0);

/// Copies one record `line` (line end included when it has one) to `*out`
/// (appended), with its carriage returns blanked and, in split mode, one
/// new field per FieldSpec before the Metadata field. `index` is the
/// number of records processed before this one (0 for the header).
/// `*line` is changed in place. Returns the number of carriage returns
/// blanked in split mode (each one is reported); 0 in cr_only mode.
std::size_t sift_record(const SiftSettings& settings, std::uint64_t index, std::string* line,
                        std::string* out);

/// The same for a record of `size` bytes at `line` (line end included when
/// it has one), changed in place, its copy appended to `*out`.
std::size_t sift_record(const SiftSettings& settings, std::uint64_t index, char* line,
                        std::size_t size, BlockWriter* out);

/// Room for the longest carriage-return notice.
inline constexpr std::size_t kCrNoticeSize = 48;

/// Writes the notice of a carriage return blanked in record number
/// `record` ("<CR> found in record %6" PRIu64 "\n", the number right-aligned
/// in six places or wider) into `text`; returns its length.
std::size_t format_cr_notice(std::uint64_t record, char* text);

#endif  // COLSIFT_RECORD_H_
