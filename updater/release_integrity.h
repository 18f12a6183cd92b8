// Integrity of a release: the info file is signed (Ed25519, a detached signature given as
// base64 text) and names a SHA-256 digest for every release file. Keys are 64 hexadecimal
// digits (the 32-byte public key, or the 32-byte private seed). Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ts::updater {

// True when `signatureText` (base64 of 64 bytes, blanks and line ends around it ignored) is a
// valid Ed25519 signature of `message` under `publicKeyHex`. False for any malformed input.
bool VerifySignature(std::string_view message, std::string_view signatureText,
                     std::string_view publicKeyHex);

// The signature of `message` as base64 text; nothing when the private key is malformed.
std::optional<std::string> SignMessage(std::string_view message, std::string_view privateKeyHex);

// The public key (hex) of a private key (hex); nothing when it is malformed.
std::optional<std::string> PublicKeyOf(std::string_view privateKeyHex);

// The fingerprint of a public key (hex): SHA-256 of its 32 bytes as 64 lower-case hex digits,
// so that two parties can compare keys by a short, fixed text. Nothing when it is malformed.
std::optional<std::string> PublicKeyFingerprint(std::string_view publicKeyHex);

// A new random private key, hex.
std::string NewPrivateKey();

// SHA-256 as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
// The same over a file's contents, read in pieces; nothing when it cannot be read.
std::optional<std::string> Sha256FileHex(const std::string& path);

// Whether two digests in hex are equal ignoring letter case (and both are 64 digits).
bool SameDigest(std::string_view a, std::string_view b);

}  // namespace ts::updater
