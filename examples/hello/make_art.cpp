// Draws the example's picture and writes it as the runtime's texture format: a DDS file of
// DXT5 blocks with sides that are powers of two.
//   hello_art OUT
// The picture is a 128 by 128 orange disc with a white spoke, so its turning shows, on a
// transparent ground.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hello_art OUT\n");
    return 2;
  }
  constexpr int kSide = 128;
  std::vector<uint8_t> rgba(kSide * kSide * 4, 0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double dx = x + 0.5 - kSide / 2.0, dy = y + 0.5 - kSide / 2.0;
      if (std::hypot(dx, dy) > kSide / 2.0 - 2.0) continue;
      const bool spoke = dx > 0.0 && std::fabs(dy) < 6.0;
      uint8_t* p = &rgba[(y * kSide + x) * 4];
      p[0] = 255;
      p[1] = spoke ? 255 : 150;
      p[2] = spoke ? 255 : 40;
      p[3] = 255;
    }
  }
  const std::vector<uint8_t> file = art::EncodeDds(kSide, kSide, rgba);
  FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "hello_art: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
