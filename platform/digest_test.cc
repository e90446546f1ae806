// The digest service against the test vectors of FIPS 180-2 (SHA-256), in
// one piece and in pieces of every size the converter hands over.
#include "platform/digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace platform {
namespace {

const char kNoDigests[] =
    "this build makes no digests (built without libcrypto: Debian package libssl-dev)";

// Returns an error text instead of hex, so a failed step shows in the mismatch message.
std::string digest_of(const std::string& message, std::size_t piece) {
  Sha256 sha;
  if (!sha.restart()) return "restart failed";
  for (std::size_t at = 0; at < message.size(); at += piece)
    sha.update(message.data() + at, std::min(piece, message.size() - at));
  Sha256Digest d;
  if (!sha.finish(&d)) return "finish failed";
  return to_hex(d);
}

TEST(Sha256Test, Fips180Vectors) {
  if (!digest_available()) GTEST_SKIP() << kNoDigests;
  const struct {
    const char* what;
    std::string message;
    const char* hex;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million 'a'", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // 1 << 30 gives each message in one update; 63 and 65536 cross the 64-byte SHA-256 blocks at
    // different places.
    for (std::size_t piece : {std::size_t{1} << 30, std::size_t{1}, std::size_t{63},
                              std::size_t{65536}}) {
      // Single-byte slices of the million-byte message are skipped to keep the run short.
      if (piece == 1 && c.message.size() > 1000) continue;
      EXPECT_EQ(digest_of(c.message, piece), c.hex) << c.what << ", pieces of " << piece;
    }
  }
}

TEST(Sha256Test, RestartStartsANewMessageAndFinishNeedsOne) {
  if (!digest_available()) GTEST_SKIP() << kNoDigests;
  Sha256 sha;
  Sha256Digest d;
  EXPECT_FALSE(sha.finish(&d)) << "nothing started";
  ASSERT_TRUE(sha.restart());
  sha.update("left over", 9);
  // The second restart drops "left over", so the digest must equal that of "abc" alone.
  ASSERT_TRUE(sha.restart());
  sha.update("abc", 3);
  ASSERT_TRUE(sha.finish(&d));
  EXPECT_EQ(to_hex(d), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A finished digest needs a new restart before finish succeeds again.
  EXPECT_FALSE(sha.finish(&d)) << "finished already";
}

TEST(Sha256Test, NoticeNamesTheCodeUsed) {
  const std::string notice = digest_notice();
  ASSERT_FALSE(notice.empty());
  EXPECT_EQ(notice.back(), '\n');
  // Without digests the notice must name the package to install, and no message can be started.
  if (!digest_available()) {
    EXPECT_NE(notice.find("libssl-dev"), std::string::npos) << notice;
    Sha256 sha;
    EXPECT_FALSE(sha.restart());
  }
}

}  // namespace
}  // namespace platform
