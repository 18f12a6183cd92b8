/*
 * Checks the signing functions end to end with fresh random keys, the SHA-256 helpers against a
 * well-known digest, and the fingerprint against a value computed outside this code.
 */
#include "updater/release_integrity.h"

#include <gtest/gtest.h>

namespace ts::updater {
namespace {

TEST(ReleaseIntegrity, SignedInfoVerifiesAndAnyChangeFails) {
  const std::string key = NewPrivateKey();
  const auto pub = PublicKeyOf(key);
  ASSERT_TRUE(pub);
  const std::string info = "#version=2.0.0.0\r\n#url1=http://h/r/a.exe\r\n";
  const auto signature = SignMessage(info, key);
  ASSERT_TRUE(signature);
  // The line end after the signature is trimmed, so the signature still verifies.
  EXPECT_TRUE(VerifySignature(info, *signature + "\n", *pub));
  // One space more in the message is enough to make the signature fail.
  EXPECT_FALSE(VerifySignature(info + " ", *signature, *pub));
  EXPECT_FALSE(VerifySignature(info, *signature, *PublicKeyOf(NewPrivateKey())));
  std::string flipped = *signature;
  // Changing one base64 character changes the signature's bytes; choosing between 'A' and 'B'
  // makes sure the character really differs.
  flipped[5] = flipped[5] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(VerifySignature(info, flipped, *pub));
  // "" is empty, "not base64!" has 11 characters (not a multiple of 4), and "AAAA" decodes to 3
  // bytes instead of 64.
  for (const char* bad : {"", "not base64!", "AAAA"})
    EXPECT_FALSE(VerifySignature(info, bad, *pub)) << bad;
  EXPECT_FALSE(VerifySignature(info, *signature, ""));
  // "zz" keeps the key at 64 characters but makes it not hex.
  EXPECT_FALSE(VerifySignature(info, *signature, "zz" + pub->substr(2)));
  // "1234" has 4 hex digits instead of 64, so no key is built.
  EXPECT_FALSE(SignMessage(info, "1234"));
}

TEST(ReleaseIntegrity, DigestsAreSha256AndCompareIgnoringCase) {
  // The well-known SHA-256 of "abc".
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(SameDigest(Sha256Hex("abc"),
                         "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
  EXPECT_FALSE(SameDigest(Sha256Hex("abc"), Sha256Hex("abd")));
  // Empty strings are not 64 digits, so they never compare equal.
  EXPECT_FALSE(SameDigest("", ""));
  EXPECT_FALSE(Sha256FileHex("/nonexistent/file"));
}

// The expected fingerprint was computed outside this code (Python's hashlib over the key's
// bytes); the key is the public key of the first Ed25519 test vector of RFC 8032.
TEST(ReleaseIntegrity, FingerprintIsTheSha256OfTheKeyBytes) {
  // Upper-case hex is accepted, and the fingerprint comes out in lower case.
  EXPECT_EQ(
      PublicKeyFingerprint("D75A980182B10AB7D54BFED3C964073A0EE172F3DAA62325AF021A68F707511A"),
      "21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9");
  EXPECT_FALSE(PublicKeyFingerprint(""));
  // Six digits instead of 64.
  EXPECT_FALSE(PublicKeyFingerprint("d75a98"));
}

}  // namespace
}  // namespace ts::updater
