#pragma once
// A minisign key pair made with the real `minisign` tool in a temporary folder,
// for tests that need documents signed by the updater key. The secret key
// never leaves the folder, which is removed with the fixture.
//
//   MinisignKeyPair keys;
//   std::string sig = keys.sign(doc);                       // prehashed "ED", base64-wrapped
//   std::string old = keys.sign(doc, SignatureKind::Legacy, "café");  // "Ed", trusted comment
//   verify_signed_text(doc, sig, keys.public_key_text());

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movark::testing {

enum class SignatureKind {
  Prehashed,  // "ED": signs the BLAKE2b-512 digest (the tool's default)
  Legacy,     // "Ed": signs the document itself (-l)
};

class MinisignKeyPair {
 public:
  // Throws std::runtime_error when the tool is missing or fails.
  MinisignKeyPair();
  ~MinisignKeyPair();
  MinisignKeyPair(const MinisignKeyPair&) = delete;
  MinisignKeyPair& operator=(const MinisignKeyPair&) = delete;

  // The two-line public-key file the tool wrote.
  const std::string& public_key_file() const { return public_key_file_; }
  // That file in standard base64: the key text as the configuration holds it.
  std::string public_key_text() const;
  // The 8-byte key id as the tool prints it (16 upper-case hex digits).
  std::string key_id_hex() const;
  const std::filesystem::path& folder() const { return folder_; }

  // The signature file the tool writes for `document`. Without a trusted
  // comment the tool puts its own ("timestamp:… file:…").
  std::string sign_file(std::string_view document, SignatureKind kind = SignatureKind::Prehashed,
                        const std::optional<std::string>& trusted_comment = std::nullopt) const;
  // The same file in standard base64: the signature text as the program receives it.
  std::string sign(std::string_view document, SignatureKind kind = SignatureKind::Prehashed,
                   const std::optional<std::string>& trusted_comment = std::nullopt) const;

 private:
  std::filesystem::path folder_;
  std::string public_key_file_;
};

// Runs a program found on PATH with `args`, stdin and stdout on /dev/null;
// answers its exit status (-1 when it could not be started).
int run_program(const std::vector<std::string>& args);

}  // namespace movark::testing
