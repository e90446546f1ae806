// Fuzz target: colsift's field list and record processing, in the order
// the program runs them.
//
// Input: byte 0 holds switches (bit 0: the first search ignores case;
// bit 1: the settings part is a field file, else command-line strings one
// per line; bit 2: the settings part is also tried as a program name).
// The settings part runs to the first NUL byte; the export list follows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "colsift/field_list.h"
#include "colsift/record.h"
#include "sift/sift_io.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

void check_fields(const std::vector<FieldSpec>& fields, bool from_file) {
  fuzz::check(fields.size() <= kMaxFields, "more fields than the limit");
  if (!from_file) return;
  for (const FieldSpec& spec : fields) {
    fuzz::check(spec.text.size() <= kFieldLineLimit, "field-file entry longer than a piece");
    fuzz::check(spec.text.find('\n') == std::string::npos, "line feed inside an entry");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts parts = fuzz::split_parts(data, size);
  const bool field_file = (parts.flags & 2) != 0;

  SiftSettings settings;
  settings.ignore_case = (parts.flags & 1) != 0;
  if ((parts.flags & 4) != 0) (void)name_ignores_case(parts.head);

  std::FILE* list = fuzz::open_memory(parts.body);
  LineReader reader(list);
  std::string line;
  LineReader::Status status = reader.next(&line);
  // The program stops before any record on a CSV list or a first record
  // without a usable tab.
  if (status != LineReader::kLine || looks_like_csv(line) || !has_usable_tab(line)) {
    std::fclose(list);
    return 0;
  }

  if (field_file) {
    std::FILE* file = fuzz::open_memory(parts.head);
    fuzz::check(read_field_file(file, &settings.fields), "memory field file unreadable");
    std::fclose(file);
  } else {
    settings.cr_only = fields_from_args(fuzz::split_items(parts.head, '\n'), &settings.fields);
    if (settings.cr_only) settings.fields.clear();
  }
  check_fields(settings.fields, field_file);

  std::uint64_t count = 0;
  std::string out;
  for (; status == LineReader::kLine; status = reader.next(&line)) {
    if (line.size() < kMinRecordLength) continue;
    std::string blanked = line;
    std::replace(blanked.begin(), blanked.begin() + static_cast<std::ptrdiff_t>(text_length(blanked)),
                 '\r', ' ');
    out.clear();
    const std::size_t crs = sift_record(settings, count, &line, &out);
    if (settings.cr_only) {
      fuzz::check(crs == 0, "carriage returns counted in carriage-return mode");
      fuzz::check(out == blanked, "carriage-return mode changed more than carriage returns");
    }
    ++count;
  }
  fuzz::check(status == LineReader::kEnd, "memory list unreadable");
  std::fclose(list);
  return 0;
}
