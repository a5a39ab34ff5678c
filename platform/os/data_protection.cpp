#include "platform/os/data_protection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <optional>

#include "platform/os/fs.h"
#include "platform/os/known_folders.h"

namespace platform::os {

namespace fs = std::filesystem;

namespace {

constexpr unsigned char kVersion = 1;
constexpr std::size_t kKeyLen = 32;
constexpr std::size_t kNonceLen = 12;
constexpr std::size_t kTagLen = 16;

using Key = std::array<unsigned char, kKeyLen>;

struct KeyRead {
  enum class Kind { Ok, Absent, Unreadable } kind;
  Key key{};
  std::string error;
};

KeyRead read_key(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT) return {KeyRead::Kind::Absent, {}, os_error_text(err)};
    return {KeyRead::Kind::Unreadable, {}, os_error_text(err)};
  }
  KeyRead out{KeyRead::Kind::Unreadable, {}, {}};
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    out.error = os_error_text(errno);
  } else if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kKeyLen)) {
    out.error = "key file is not a " + std::to_string(kKeyLen) + "-byte regular file";
  } else {
    std::size_t got = 0;
    while (got < kKeyLen) {
      ssize_t n = ::read(fd, out.key.data() + got, kKeyLen - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        out.error = n < 0 ? os_error_text(errno) : "key file shorter than expected";
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    if (got == kKeyLen) out.kind = KeyRead::Kind::Ok;
  }
  ::close(fd);
  return out;
}

Result<void> write_fd(int fd, const unsigned char* data, std::size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return make_error(os_error_text(errno));
    data += n;
    len -= static_cast<std::size_t>(n);
  }
  return {};
}

// Makes a new key unless one appears meanwhile; either way returns the key in place.
Result<Key> create_key(const fs::path& dir, const fs::path& path) {
  if (auto made = create_dirs(dir, 0700); !made) return make_error(made.error());
  Key key;
  if (RAND_bytes(key.data(), kKeyLen) != 1) return make_error("no random bytes for a key");
  unsigned char suffix[8];
  if (RAND_bytes(suffix, sizeof suffix) != 1) return make_error("no random bytes for a name");
  std::string tmp_name = ".user.key.";
  for (unsigned char c : suffix) tmp_name += "0123456789abcdef"[c & 15];
  const fs::path tmp = dir / tmp_name;
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return make_error(os_error_text(errno));
  Result<void> written = write_fd(fd, key.data(), kKeyLen);
  if (written && ::fsync(fd) != 0) written = make_error(os_error_text(errno));
  if (::close(fd) != 0 && written) written = make_error(os_error_text(errno));
  if (!written) {
    ::unlink(tmp.c_str());
    return make_error(written.error());
  }
  // Never replace a key that another process put in place first.
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    if (err != EEXIST) return make_error(os_error_text(err));
    KeyRead theirs = read_key(path);
    if (theirs.kind != KeyRead::Kind::Ok) return make_error("key file unreadable: " + theirs.error);
    return theirs.key;
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return key;
}

struct CipherCtx {
  EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(p); }
};

std::optional<std::string> seal(const Key& key, std::string_view plain, std::string_view aad) {
  std::string out(1 + kNonceLen + plain.size() + kTagLen, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  o[0] = kVersion;
  if (RAND_bytes(o + 1, kNonceLen) != 1) return std::nullopt;
  CipherCtx ctx;
  int len = 0;
  if (!ctx.p ||
      EVP_EncryptInit_ex(ctx.p, EVP_chacha20_poly1305(), nullptr, key.data(), o + 1) != 1 ||
      EVP_EncryptUpdate(ctx.p, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                        static_cast<int>(aad.size())) != 1 ||
      EVP_EncryptUpdate(ctx.p, o + 1 + kNonceLen, &len,
                        reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.p, o + 1 + kNonceLen + len, &len) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_AEAD_GET_TAG, kTagLen,
                          o + 1 + kNonceLen + plain.size()) != 1)
    return std::nullopt;
  return out;
}

std::optional<std::string> open_sealed(const Key& key, std::string_view blob,
                                       std::string_view aad) {
  const auto* b = reinterpret_cast<const unsigned char*>(blob.data());
  const std::size_t ct_len = blob.size() - DataProtection::kOverhead;
  std::string plain(ct_len, '\0');
  auto* p = reinterpret_cast<unsigned char*>(plain.data());
  std::array<unsigned char, kTagLen> tag;
  std::copy(b + 1 + kNonceLen + ct_len, b + blob.size(), tag.begin());
  CipherCtx ctx;
  int len = 0;
  if (!ctx.p ||
      EVP_DecryptInit_ex(ctx.p, EVP_chacha20_poly1305(), nullptr, key.data(), b + 1) != 1 ||
      EVP_DecryptUpdate(ctx.p, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                        static_cast<int>(aad.size())) != 1 ||
      EVP_DecryptUpdate(ctx.p, p, &len, b + 1 + kNonceLen, static_cast<int>(ct_len)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_AEAD_SET_TAG, kTagLen, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.p, p + len, &len) != 1)
    return std::nullopt;
  return plain;
}

}  // namespace

Result<fs::path> DataProtection::default_key_dir() {
  auto root = roaming_app_data();
  if (!root) return make_error(root.error());
  return *root / "data-protection";
}

Result<std::string> DataProtection::protect(std::string_view plain,
                                            std::string_view entropy) const {
  // The AEAD's counters are int-sized.
  if (plain.size() > (1u << 30) || entropy.size() > (1u << 30))
    return make_error("too large to seal");
  const fs::path path = key_path();
  KeyRead found = read_key(path);
  Key key;
  if (found.kind == KeyRead::Kind::Ok) {
    key = found.key;
  } else if (found.kind == KeyRead::Kind::Absent) {
    auto made = create_key(key_dir_, path);
    if (!made) return make_error(made.error());
    key = *made;
  } else {
    return make_error("key file unreadable: " + found.error);
  }
  auto sealed = seal(key, plain, entropy);
  if (!sealed) return make_error("sealing failed");
  return std::move(*sealed);
}

Unsealed DataProtection::unprotect(std::string_view sealed, std::string_view entropy) const {
  if (sealed.size() < kOverhead || static_cast<unsigned char>(sealed[0]) != kVersion ||
      sealed.size() > (1u << 30) || entropy.size() > (1u << 30))
    return {UnsealStatus::Invalid, {}, "not a sealed blob"};
  KeyRead found = read_key(key_path());
  if (found.kind == KeyRead::Kind::Absent) return {UnsealStatus::Invalid, {}, "no key"};
  if (found.kind == KeyRead::Kind::Unreadable)
    return {UnsealStatus::KeyUnavailable, {}, "key file unreadable: " + found.error};
  auto plain = open_sealed(found.key, sealed, entropy);
  if (!plain)
    return {UnsealStatus::Invalid, {}, "the blob does not open with this key and entropy"};
  return {UnsealStatus::Ok, std::move(*plain), {}};
}

}  // namespace platform::os
