// pack_writer OUTPUT [NAME FILE]...
// Writes the resource pack OUTPUT for the build's pack key from the files given, each
// stored under its name, in the order given. With no resources the pack is empty.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "pack_writer.h"
#include "quarlo_build/settings.h"

namespace {

bool ReadAll(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: pack_writer OUTPUT [NAME FILE]...\n");
    return 2;
  }
  const std::string output = argv[1];
  std::vector<quarlo::pack::Resource> resources;
  for (int i = 2; i < argc; i += 2) {
    quarlo::pack::Resource r;
    try {
      r.name = quarlo::pack::FromUtf8(argv[i]);
    } catch (const std::invalid_argument&) {
      std::fprintf(stderr, "pack_writer: the name %s is not UTF-8\n", argv[i]);
      return 1;
    }
    if (!ReadAll(argv[i + 1], r.bytes)) {
      std::fprintf(stderr, "pack_writer: cannot read %s\n", argv[i + 1]);
      return 1;
    }
    resources.push_back(std::move(r));
  }

  std::string pack;
  try {
    pack = quarlo::pack::WritePack(quarlo::build::kPackKey, resources);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "pack_writer: %s\n", e.what());
    return 1;
  }

  // Written beside the output and renamed over it, so a failed run never leaves a
  // half-written pack that looks up to date.
  const std::string partial = output + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(pack.data(), static_cast<std::streamsize>(pack.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "pack_writer: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(partial, output, ec);
  if (ec) {
    std::fprintf(stderr, "pack_writer: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
