/*
 * Hashes the text with OpenSSL's MD5 and returns the digest as lowercase hex, throwing if a step
 * fails.
 */
#include "engine/services/md5.h"

#include <openssl/evp.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace engine {

std::string Md5Hex(std::string_view text) {
  // Owned by a smart pointer so the context is also freed when the throw below leaves the
  // function.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) {
    throw std::runtime_error("MD5 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: byte 0x3f becomes "3" then "f".
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xF]);
  }
  return out;
}

}  // namespace engine
