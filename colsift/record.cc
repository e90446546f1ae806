#include "colsift/record.h"

#include <algorithm>
#include <string_view>

#include "colsift/fold.h"
#include "colsift/sift_io.h"
#include "platform/path.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The end of the item that starts at `from`: its first ';', or the end of
// the record text.
std::size_t item_end(std::string_view text, std::size_t from) {
  const std::size_t semi = text.find(';', from);
  return semi == npos ? text.size() : semi;
}

// Appends the new field of `spec` for the record `text`, whose Metadata
// field starts at `meta`.
void append_field(const FieldSpec& spec, bool ignore_case, bool header, std::string_view text,
                  std::size_t meta, std::string* out) {
  const std::size_t f = ignore_case ? find_folded(text, spec.text, meta)
                                    : find_exact(text, spec.text, meta);
  if (f == npos) {
    if (header) {
      out->push_back('\t');
      out->append(spec.text);
      out->append("-Metadata");
    } else {
      out->append(" \t");
    }
    return;
  }
  const std::size_t e = item_end(text, f);
  std::size_t s = f;
  if (spec.label_mode != LabelMode::kKeepLabel) {
    const std::size_t colon = text.substr(0, e).find(':', f);
    if (colon != npos) {
      s = colon + (spec.label_mode == LabelMode::kAfterColon ? 1 : 2);
      s = std::min(s, e);
    }
  }
  out->push_back('\t');
  out->append(text.substr(s, e - s));

  // Further occurrences join the same field with their labels; each search
  // resumes at the end of the previous item, or one past an empty item's
  // start, so the scan always moves on.
  std::size_t start = f;
  std::size_t end = e;
  for (;;) {
    const std::size_t from = end == start ? start + 1 : end;
    const std::size_t g = find_exact(text, spec.text, from);
    if (g == npos) break;
    start = g;
    end = item_end(text, g);
    out->append("  ");
    out->append(text.substr(g, end - g));
  }
}

}  // namespace

bool looks_like_csv(const std::string& line) {
  for (std::size_t pos = line.size() >= 3 ? line.size() - 3 : 0; pos >= 1; --pos) {
    if (line[pos] == '"' && line[pos - 1] == ',') return true;
  }
  return false;
}

bool has_usable_tab(const std::string& line) {
  for (std::size_t pos = line.size() >= 3 ? line.size() - 3 : 0; pos >= 1; --pos) {
    if (line[pos] == '\t') return true;
  }
  return false;
}

bool name_ignores_case(const std::string& argv0) {
  const std::string name = platform::split_path(platform::full_path(argv0)).name;
  return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::size_t sift_record(const SiftSettings& settings, std::uint64_t index, std::string* line,
                        std::string* out) {
  const std::size_t length = text_length(*line);
  if (settings.cr_only) {
    std::replace(line->begin(), line->begin() + length, '\r', ' ');
    out->append(*line);
    return 0;
  }

  const std::size_t tab = line->rfind('\t', length == 0 ? 0 : length - 1);
  const std::size_t meta = tab == npos ? 0 : tab;
  // Carriage returns are blanked from the character before the last tab on.
  std::size_t crs = 0;
  for (std::size_t i = meta == 0 ? 0 : meta - 1; i < length; ++i) {
    if ((*line)[i] == '\r') {
      (*line)[i] = ' ';
      ++crs;
    }
  }

  const std::string_view text(line->data(), length);
  out->append(text.substr(0, meta));
  for (const FieldSpec& spec : settings.fields)
    append_field(spec, settings.ignore_case, index == 0, text, meta, out);
  out->append(line->data() + meta, line->size() - meta);
  return crs;
}
