#include "engine/services/md5.h"

#include <gtest/gtest.h>

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, MatchesRfc1321TestSuite) {
  // The inputs of 62 and 80 characters both need a second 64-byte block: the first leaves no room
  // for the padding and the 8-byte length, and the second is longer than a block by itself.
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(engine::Md5Hex(text), digest) << text;
}

// The padding has three cases: the length fits after the tail in its block (55
// bytes), spills into a second block (56 to 63), or starts a block of its own
// (64, 120); a million bytes run the block loop far past one block.
TEST(Md5, PadsAtEveryBlockBoundary) {
  const std::pair<std::size_t, const char*> cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},  {56, "3b0c8ac703f828b04c6c197006d17218"},
      {57, "652b906d60af96844ebd21b674f35e93"},  {63, "b06521f39153d618550606be297466d5"},
      {64, "014842d480b571495a4a0363793f7367"},  {65, "c743a45e0d2e6a95cb859adae0248435"},
      {119, "8a7bd0732ed6a28ce75f6dabc90e1613"}, {120, "5f61c0ccad4cac44c75ff505e1f1e537"},
      {128, "e510683b3f5ffe4093d021808bc6ff70"}, {1000000, "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const auto& [length, digest] : cases) EXPECT_EQ(engine::Md5Hex(std::string(length, 'a')), digest) << length;
}

TEST(Md5, HashesUtf8Bytes) {
  // "Кэттаун" in UTF-8; the digest is over the bytes, lowercase, 32 digits.
  const std::string d = engine::Md5Hex("\xD0\x9A\xD1\x8D\xD1\x82\xD1\x82\xD0\xB0\xD1\x83\xD0\xBD");
  ASSERT_EQ(d.size(), 32u);
  for (char c : d) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
}
