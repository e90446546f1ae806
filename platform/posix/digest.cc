// SHA-256 by OpenSSL's libcrypto (its EVP interface), which picks the
// processor's SHA instructions where they are present.
#include "platform/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace platform {
namespace {

// The algorithm is looked up once for the process: a lookup per file would
// cost the many small files of a tree more than their digests.
const EVP_MD* sha256_method() {
  static EVP_MD* const method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return method;
}

}  // namespace

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
};

bool digest_available() { return sha256_method() != nullptr; }

std::string digest_notice() {
  std::string text =
      "SHA-256 digests (--manifest) are made by OpenSSL's libcrypto, loaded as a\n"
      "shared library of the system: ";
  text += OpenSSL_version(OPENSSL_VERSION);
  text +=
      ".\n"
      "Copyright 1995-2023 The OpenSSL Project Authors. All Rights Reserved.\n"
      "\n"
      "Licensed under the Apache License 2.0 (the \"License\"). You may not use\n"
      "this file except in compliance with the License. You can obtain a copy\n"
      "in the file LICENSE in the source distribution or at\n"
      "https://www.openssl.org/source/license.html\n";
  return text;
}

Sha256::Sha256() : state_(new State) { state_->context = EVP_MD_CTX_new(); }

Sha256::~Sha256() {
  EVP_MD_CTX_free(state_->context);
  delete state_;
}

bool Sha256::restart() {
  const EVP_MD* method = sha256_method();
  started_ = state_->context != nullptr && method != nullptr &&
             EVP_DigestInit_ex2(state_->context, method, nullptr) == 1;
  failed_ = !started_;
  return started_;
}

void Sha256::update(const void* data, std::size_t size) {
  if (!started_ || failed_ || size == 0) return;
  if (EVP_DigestUpdate(state_->context, data, size) != 1) failed_ = true;
}

bool Sha256::finish(Sha256Digest* digest) {
  if (!started_ || failed_) {
    started_ = false;
    return false;
  }
  started_ = false;
  unsigned int length = 0;
  return EVP_DigestFinal_ex(state_->context, digest->data(), &length) == 1 &&
         length == digest->size();
}

}  // namespace platform
