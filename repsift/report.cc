#include "repsift/report.h"

#include <string_view>

#include "sift/fold.h"
#include "sift/sift_io.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

}  // namespace

bool read_strings_file(std::FILE* file, std::vector<std::string>* requests) {
  return for_each_piece(file, kStringLineLimit, [requests](const std::string& piece) {
    requests->push_back(piece.substr(0, text_length(piece)));
    return requests->size() < kMaxRequests;
  });
}

std::vector<std::string> requests_from_args(const std::vector<std::string>& args) {
  const std::size_t n = args.size() < kMaxRequests ? args.size() : kMaxRequests;
  return std::vector<std::string>(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(n));
}

namespace {

template <typename Out>
void sift_into(const std::vector<std::string>& requests, bool all_mode, std::string_view line,
               Out* out) {
  const std::size_t length = (!line.empty() && line.back() == '\n') ? line.size() - 1 : line.size();
  const std::string_view text(line.data(), length);
  // Most lines are settled by their first two bytes: "Me" or "<b" in
  // either case. A metadata line begins with "Metadata:" not followed by
  // " *", or with "<b>Metadata:</b>", in either case.
  const bool plain = text.size() >= 9 && (text[0] | 0x20) == 'm' && (text[1] | 0x20) == 'e';
  const bool bold = text.size() >= 9 && text[0] == '<' && (text[1] | 0x20) == 'b';
  const bool metadata =
      plain ? begins_folded(text, "Metadata:") && !begins_folded(text, "Metadata: *")
            : bold && begins_folded(text, "<b>Metadata:</b>");
  if (!metadata) {
    out->append(line.data(), line.size());
    return;
  }

  if (all_mode) {
    // Every item up to its "<BR>" on a line of its own; text after the last
    // marker is left out.
    std::size_t pos = find_folded(text, "Metadata:") + 9;
    for (;;) {
      const std::size_t br = find_folded(text, "<BR>", pos);
      if (br == npos) break;
      out->append("Metadata: ", 10);
      out->append(text.data() + pos, br - pos);
      out->append("<BR>\n", 5);
      pos = br + 4;
    }
  } else {
    const std::string_view prefix = bold ? "<B>Metadata:</B> " : "Metadata: ";
    for (const std::string& request : requests) {
      const std::size_t f = find_folded(text, request);
      if (f == npos) continue;
      // The item ends with its "<br>"; without one it runs to the end of
      // the line.
      const std::size_t br = find_folded(text, "<br>", f);
      const std::size_t end = br == npos ? text.size() : br + 4;
      out->append(prefix.data(), prefix.size());
      out->append(text.data() + f, end - f);
    }
  }
  out->push_back('\n');
}

}  // namespace

void sift_line(const std::vector<std::string>& requests, bool all_mode, const std::string& line,
               std::string* out) {
  sift_into(requests, all_mode, line, out);
}

void sift_line(const std::vector<std::string>& requests, bool all_mode, std::string_view line,
               BlockWriter* out) {
  sift_into(requests, all_mode, line, out);
}
