// A stand-in package for tests of what happens around the package: it
// installs nothing. Its environment steers it:
//   FAKE_PACKAGE_ARGS   file to write its arguments to, one a line
//   FAKE_PACKAGE_HOLD   file whose appearance it waits for before ending (it
//                       also ends when the file's folder goes away)
//   FAKE_PACKAGE_EXIT   its exit code (default 0)
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (const char* args = std::getenv("FAKE_PACKAGE_ARGS")) {
    std::ofstream out(args);
    for (int i = 1; i < argc; ++i) out << argv[i] << "\n";
  }
  if (const char* hold = std::getenv("FAKE_PACKAGE_HOLD")) {
    std::string folder = std::string(hold).substr(0, std::string(hold).rfind('/'));
    while (::access(hold, F_OK) != 0 && ::access(folder.c_str(), F_OK) == 0) ::usleep(10000);
  }
  const char* code = std::getenv("FAKE_PACKAGE_EXIT");
  return code ? std::atoi(code) : 0;
}
