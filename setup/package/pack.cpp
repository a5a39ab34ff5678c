// movark_pack <package program> <desktop program> <output>
// Builds the self-extracting package: the package program with the desktop
// program appended as one Brotli stream and the trailer of package_format.h.
#include <brotli/encode.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "setup/package/package_format.h"

namespace {

bool read_all(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: movark_pack <package program> <desktop program> <output>\n";
    return 2;
  }
  std::string stub, payload;
  if (!read_all(argv[1], stub) || !read_all(argv[2], payload)) {
    std::cerr << "movark_pack: cannot read the inputs\n";
    return 1;
  }
  std::vector<uint8_t> packed(BrotliEncoderMaxCompressedSize(payload.size()));
  std::size_t packed_size = packed.size();
  // Quality 9 with the largest window: close to the best ratio at a fraction
  // of quality 11's time on a binary of tens of megabytes.
  if (!BrotliEncoderCompress(9, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, payload.size(),
                             reinterpret_cast<const uint8_t*>(payload.data()), &packed_size,
                             packed.data())) {
    std::cerr << "movark_pack: compression failed\n";
    return 1;
  }
  uint8_t trailer[movark::package::kTrailerSize];
  for (int i = 0; i < 8; ++i) trailer[i] = static_cast<uint8_t>(movark::package::kTrailerMagic[i]);
  uint64_t length = packed_size;
  for (int i = 0; i < 8; ++i) trailer[8 + i] = static_cast<uint8_t>(length >> (8 * i));

  std::string output = argv[3];
  std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(stub.data(), static_cast<std::streamsize>(stub.size()));
    out.write(reinterpret_cast<const char*>(packed.data()),
              static_cast<std::streamsize>(packed_size));
    out.write(reinterpret_cast<const char*>(trailer), sizeof trailer);
    out.close();
    if (!out) {
      std::cerr << "movark_pack: cannot write " << temp << "\n";
      return 1;
    }
  }
  ::chmod(temp.c_str(), 0755);
  if (std::rename(temp.c_str(), output.c_str()) != 0) {
    std::cerr << "movark_pack: cannot rename " << temp << "\n";
    return 1;
  }
  std::cout << "movark_pack: " << payload.size() << " bytes packed into " << packed_size << "\n";
  return 0;
}
