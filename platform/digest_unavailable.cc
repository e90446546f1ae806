// The digest service of a POSIX build made without libcrypto (CMake found no
// OpenSSL): there is none, and every digest fails, so that what asks for one
// can say that this build cannot make it.
#include "platform/digest.h"

namespace platform {

struct Sha256::State {};

bool digest_available() { return false; }

std::string digest_notice() {
  return "This build of the program makes no SHA-256 digests: it was built without\n"
         "OpenSSL's libcrypto (Debian package libssl-dev), so --manifest is not\n"
         "available in it.\n";
}

Sha256::Sha256() = default;
Sha256::~Sha256() = default;

bool Sha256::restart() {
  started_ = false;
  failed_ = true;
  return false;
}

void Sha256::update(const void*, std::size_t) {}

bool Sha256::finish(Sha256Digest*) { return false; }

}  // namespace platform
