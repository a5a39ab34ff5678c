#include "desktop/tests/support/minisign_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "desktop/src/common/base64.h"

extern char** environ;

namespace movark::testing {

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_all(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void run_or_throw(const std::vector<std::string>& args) {
  int status = run_program(args);
  if (status != 0)
    throw std::runtime_error(args[0] + " " + args[1] + " failed with status " +
                             std::to_string(status));
}

}  // namespace

int run_program(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

MinisignKeyPair::MinisignKeyPair() {
  std::string pattern = (fs::temp_directory_path() / "movark-minisign-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  run_or_throw({"minisign", "-G", "-W", "-p", (folder_ / "key.pub").string(), "-s",
                (folder_ / "key.sec").string()});
  public_key_file_ = read_all(folder_ / "key.pub");
}

MinisignKeyPair::~MinisignKeyPair() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::string MinisignKeyPair::public_key_text() const {
  return common::encode_base64(public_key_file_);
}

std::string MinisignKeyPair::key_id_hex() const {
  // The comment line ends with the key id: "untrusted comment: minisign public key <ID>".
  std::string first = public_key_file_.substr(0, public_key_file_.find('\n'));
  return first.substr(first.rfind(' ') + 1);
}

std::string MinisignKeyPair::sign_file(std::string_view document, SignatureKind kind,
                                       const std::optional<std::string>& trusted_comment) const {
  static std::atomic<unsigned> counter{0};
  const std::string name = "doc" + std::to_string(counter++);
  const fs::path doc = folder_ / name;
  const fs::path sig = folder_ / (name + ".minisig");
  write_all(doc, document);
  std::vector<std::string> args = {"minisign", "-S",         "-s", (folder_ / "key.sec").string(),
                                   "-m",       doc.string(), "-x", sig.string()};
  if (kind == SignatureKind::Legacy) args.push_back("-l");
  if (trusted_comment) {
    args.push_back("-t");
    args.push_back(*trusted_comment);
  }
  run_or_throw(args);
  std::string text = read_all(sig);
  fs::remove(doc);
  fs::remove(sig);
  return text;
}

std::string MinisignKeyPair::sign(std::string_view document, SignatureKind kind,
                                  const std::optional<std::string>& trusted_comment) const {
  return common::encode_base64(sign_file(document, kind, trusted_comment));
}

}  // namespace movark::testing
