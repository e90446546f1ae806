/*
 * Turns field-file pieces and command-line items into FieldSpec entries, at most kMaxFields of
 * them. read_field_file hands each piece to parse_field_line, while fields_from_args takes items
 * whole and can switch the run to carriage-return removal instead.
 */
#include "colsift/field_list.h"

#include "sift/sift_io.h"

bool parse_field_line(const std::string& piece, FieldSpec* spec) {
  if (piece.size() < 6) return false;
  std::string text = piece.substr(0, text_length(piece));
  LabelMode mode = LabelMode::kKeepLabel;
  // Only the last character is tested, so any text ending in 'X' or 'x' loses that character,
  // colon or not.
  if (!text.empty() && text.back() == 'X') mode = LabelMode::kAfterColon;
  if (!text.empty() && text.back() == 'x') mode = LabelMode::kAfterColonBlank;
  if (mode != LabelMode::kKeepLabel) text.pop_back();
  spec->text = std::move(text);
  spec->label_mode = mode;
  return true;
}

bool read_field_file(std::FILE* file, std::vector<FieldSpec>* fields) {
  return for_each_piece(file, kFieldLineLimit, [fields](const std::string& piece) {
    FieldSpec spec;
    if (parse_field_line(piece, &spec)) fields->push_back(std::move(spec));
    // Short pieces add nothing but let reading go on; the count is tested after each push, so
    // reading ends as the 256th entry arrives.
    return fields->size() < kMaxFields;
  });
}

bool fields_from_args(const std::vector<std::string>& args, std::vector<FieldSpec>* fields) {
  for (const std::string& arg : args) {
    // The limit is tested before the dash, so a '-' after the 256th item is never seen and the
    // result stays false.
    if (fields->size() >= kMaxFields) break;
    if (!arg.empty() && arg[0] == '-') return true;
    fields->push_back(FieldSpec{arg, LabelMode::kAfterColon});
  }
  return false;
}
