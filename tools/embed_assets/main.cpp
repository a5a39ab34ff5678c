// embed_assets <build output folder> <generated .cpp>
// Compresses every file of the web build output and writes the tables of the
// embedded asset store as C++ constant data.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tools/embed_assets/embed_core.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: embed_assets <build output folder> <generated .cpp>\n";
    return 2;
  }
  auto tables = movark::embed::collect_assets(argv[1]);
  if (!tables) {
    std::cerr << "embed_assets: " << tables.error() << "\n";
    return 1;
  }
  std::string source = movark::embed::generate_source(*tables);

  // Written beside the target and renamed, so an interrupted run never leaves
  // a half-written source that a later build would compile.
  std::string output = argv[2];
  std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(source.data(), static_cast<std::streamsize>(source.size()));
    out.close();
    if (!out) {
      std::cerr << "embed_assets: cannot write " << temp << "\n";
      return 1;
    }
  }
  if (std::rename(temp.c_str(), output.c_str()) != 0) {
    std::cerr << "embed_assets: cannot rename " << temp << " to " << output << "\n";
    return 1;
  }
  std::size_t raw = 0, packed = 0;
  for (const auto& f : tables->files) {
    raw += f.size;
    packed += f.compressed.size();
  }
  std::cout << "embed_assets: " << tables->files.size() << " files, " << raw << " bytes, " << packed
            << " compressed, " << tables->script_hashes.size() << " scripts\n";
  return 0;
}
