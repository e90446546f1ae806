// The manifest's lines in sha256sum's format, names that need its escapes
// included. (The end-to-end tests check whole manifests with sha256sum.)
#include "striptag/manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// sha256sum_line copies the hex unchanged, so sixty-four 'a's are enough to test the layout of a
// full-length digest.
const std::string kHex(64, 'a');

TEST(ManifestLine, Sha256sumFormatAndEscapes) {
  // Each case holds a label, the name, whether the backslash is the separator, the line end, and
  // the exact line expected.
  const struct {
    const char* what;
    std::string name;
    bool backslash_is_separator;
    const char* line_end;
    std::string line;
  } cases[] = {
      {"plain", "/case/web/page.htm", false, "\n", kHex + "  /case/web/page.htm\n"},
      {"blanks stay", "/case/my page.htm", false, "\n", kHex + "  /case/my page.htm\n"},
      {"two blanks stay", "/case/a  b", false, "\n", kHex + "  /case/a  b\n"},
      {"bytes above 127 stay", "/case/caf\xc3\xa9\xe9.htm", false, "\n",
       kHex + "  /case/caf\xc3\xa9\xe9.htm\n"},
      {"a backslash", "/case/a\\b", false, "\n", "\\" + kHex + "  /case/a\\\\b\n"},
      {"a line feed", "/case/a\nb", false, "\n", "\\" + kHex + "  /case/a\\nb\n"},
      {"a carriage return", "/case/a\rb", false, "\n", "\\" + kHex + "  /case/a\\rb\n"},
      {"all three", "/c/\\\n\r", false, "\n", "\\" + kHex + "  /c/\\\\\\n\\r\n"},
      {"Windows: the separator is no escape", "C:\\case\\page.htm", true, "\r\n",
       kHex + "  C:\\case\\page.htm\r\n"},
  };
  // Every case is checked even after a failure, and the label names the case that failed.
  for (const auto& c : cases) {
    EXPECT_EQ(sha256sum_line(kHex, c.name, c.backslash_is_separator, c.line_end), c.line)
        << c.what;
  }
}

// The test expects that a process which parsed no options has no manifest name, so no path counts
// as the manifest's own.
TEST(ManifestLine, NoManifestWithoutAName) {
  EXPECT_FALSE(manifest_wanted());
  EXPECT_FALSE(is_manifest_path("/case/page.htm.ttx"));
}

}  // namespace
