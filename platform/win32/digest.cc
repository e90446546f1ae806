// SHA-256 by the system's Cryptography API: Next Generation (bcrypt.dll,
// part of every Windows since Vista): no library of our own to ship.
#include "platform/digest.h"

#include <windows.h>
#include <bcrypt.h>

namespace platform {
namespace {

// The algorithm provider is opened once for the process and kept.
BCRYPT_ALG_HANDLE sha256_provider() {
  static const BCRYPT_ALG_HANDLE provider = []() -> BCRYPT_ALG_HANDLE {
    BCRYPT_ALG_HANDLE h = nullptr;
    if (BCryptOpenAlgorithmProvider(&h, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) return nullptr;
    return h;
  }();
  return provider;
}

}  // namespace

struct Sha256::State {
  BCRYPT_HASH_HANDLE hash = nullptr;

  void drop() {
    if (hash != nullptr) BCryptDestroyHash(hash);
    hash = nullptr;
  }
};

bool digest_available() { return sha256_provider() != nullptr; }

std::string digest_notice() {
  return "SHA-256 digests (--manifest) are made by Windows itself: the\n"
         "Cryptography API: Next Generation (bcrypt.dll), part of the system.\n"
         "No digest code of its own is carried by this program.\n";
}

Sha256::Sha256() : state_(new State) {}

Sha256::~Sha256() {
  state_->drop();
  delete state_;
}

bool Sha256::restart() {
  state_->drop();
  const BCRYPT_ALG_HANDLE provider = sha256_provider();
  // The system keeps the hash object itself (no buffer given).
  started_ = provider != nullptr &&
             BCryptCreateHash(provider, &state_->hash, nullptr, 0, nullptr, 0, 0) >= 0;
  failed_ = !started_;
  return started_;
}

void Sha256::update(const void* data, std::size_t size) {
  if (!started_ || failed_) return;
  // BCryptHashData takes at most 4 GiB a call (a ULONG of bytes).
  const unsigned char* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
    if (BCryptHashData(state_->hash, const_cast<PUCHAR>(p), piece, 0) < 0) {
      failed_ = true;
      return;
    }
    p += piece;
    size -= piece;
  }
}

bool Sha256::finish(Sha256Digest* digest) {
  const bool ok = started_ && !failed_ &&
                  BCryptFinishHash(state_->hash, digest->data(),
                                   static_cast<ULONG>(digest->size()), 0) >= 0;
  started_ = false;
  state_->drop();
  return ok;
}

}  // namespace platform
