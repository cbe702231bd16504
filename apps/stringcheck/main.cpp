// stringcheck FILE.po...: checks the game's string table (the first file is
// the source language) and prints every fault; exit 1 when there is one.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "po.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stringcheck SOURCE.po [TRANSLATION.po...]\n");
    return 2;
  }
  std::vector<po::File> files;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "stringcheck: cannot read %s\n", argv[i]);
      return 1;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    std::string error;
    auto f = po::Parse(buf.str(), argv[i], &error);
    if (!f) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    files.push_back(std::move(*f));
  }
  const auto faults = po::Check(files);
  for (const std::string& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
  return faults.empty() ? 0 : 1;
}
