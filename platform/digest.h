// SHA-256 digests from the system's own well-kept code: OpenSSL's libcrypto
// on POSIX, the Cryptography API: Next Generation (bcrypt) on Windows.
#ifndef PLATFORM_DIGEST_H_
#define PLATFORM_DIGEST_H_

#include <array>
#include <cstddef>
#include <string>

namespace platform {

/// A SHA-256 digest: 32 bytes.
using Sha256Digest = std::array<unsigned char, 32>;

/// True when this build computes digests. A Linux build made without
/// libcrypto (Debian package libssl-dev) has none; every Sha256 then fails.
bool digest_available();

/// The notice of the digest code the program uses: its name and version,
/// its copyright and licence, as lines each ending in a line feed.
std::string digest_notice();

/// One SHA-256 digest made piece by piece. An object is used by one thread
/// at a time; the pieces may come from different threads one after the
/// other when a lock orders them.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  /// Starts a new message, dropping whatever was given before. False when
  /// the library cannot start one (or the build has none).
  bool restart();

  /// Adds `size` bytes to the message. A failure of the library is kept
  /// and shows in finish().
  void update(const void* data, std::size_t size);

  /// The digest of the bytes given since restart(); false when a step
  /// failed or restart() was not called. A new restart() is needed after.
  bool finish(Sha256Digest* digest);

 private:
  struct State;
  State* state_ = nullptr;
  bool started_ = false;
  bool failed_ = false;
};

/// The digest in 64 lower-case hexadecimal digits, as sha256sum writes it.
std::string to_hex(const Sha256Digest& digest);

}  // namespace platform

#endif  // PLATFORM_DIGEST_H_
