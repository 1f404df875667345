// DXT5 blocks to plain texels, the way the software rasterizer reads them.
#include "draw/dxt5.h"

#include <cstddef>

namespace quarlo {
namespace {

struct Colour {
  int r, g, b;
};

Colour Widen(unsigned c565) {
  const unsigned r = c565 >> 11 & 31, g = c565 >> 5 & 63, b = c565 & 31;
  return {static_cast<int>(r << 3 | r >> 2), static_cast<int>(g << 2 | g >> 4),
          static_cast<int>(b << 3 | b >> 2)};
}

// A point between two ends at a weight of w / 256, rounded down, as the software
// rasterizer's sampler steps between block ends (its weights are 255ths rounded down).
int Between(int from, int to, int w) { return from + ((to - from) * w >> 8); }

// One block: the eight opacities of its alpha ends, then the four colours of its colour
// ends (always the four-colour form), each texel picking one of each by its index.
void DecodeBlock(const uint8_t* block, uint8_t* out, uint32_t rowBytes) {
  static constexpr int kSevenths[6] = {36, 72, 109, 145, 182, 218};  // 255 * k / 7
  static constexpr int kFifths[4] = {51, 102, 153, 204};             // 255 * k / 5
  const int a0 = block[0], a1 = block[1];
  int alpha[8] = {a0, a1};
  for (int code = 2; code < 8; ++code) {
    if (a0 > a1) {
      alpha[code] = Between(a0, a1, kSevenths[code - 2]);
    } else if (code < 6) {
      alpha[code] = Between(a0, a1, kFifths[code - 2]);
    } else {
      alpha[code] = code == 6 ? 0 : 255;
    }
  }
  uint64_t alphaBits = 0;
  for (int i = 7; i >= 2; --i) alphaBits = alphaBits << 8 | block[i];

  const Colour c0 = Widen(static_cast<unsigned>(block[8] | block[9] << 8));
  const Colour c1 = Widen(static_cast<unsigned>(block[10] | block[11] << 8));
  auto between = [&](int w) {
    return Colour{Between(c0.r, c1.r, w), Between(c0.g, c1.g, w), Between(c0.b, c1.b, w)};
  };
  const Colour colour[4] = {c0, c1, between(85), between(170)};
  const uint32_t colourBits = static_cast<uint32_t>(block[12]) | uint32_t{block[13]} << 8 |
                              uint32_t{block[14]} << 16 | uint32_t{block[15]} << 24;

  for (int y = 0; y < 4; ++y) {
    uint8_t* row = out + static_cast<std::size_t>(y) * rowBytes;
    for (int x = 0; x < 4; ++x) {
      const int i = y * 4 + x;
      const Colour& c = colour[colourBits >> (2 * i) & 3];
      row[4 * x] = static_cast<uint8_t>(c.r);
      row[4 * x + 1] = static_cast<uint8_t>(c.g);
      row[4 * x + 2] = static_cast<uint8_t>(c.b);
      row[4 * x + 3] = static_cast<uint8_t>(alpha[alphaBits >> (3 * i) & 7]);
    }
  }
}

}  // namespace

void DecodeDxt5(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* rgba) {
  const uint32_t rowBytes = width * 4;
  for (uint32_t by = 0; by < height / 4; ++by) {
    for (uint32_t bx = 0; bx < width / 4; ++bx, blocks += 16) {
      DecodeBlock(blocks, rgba + (std::size_t{by} * 4 * rowBytes) + std::size_t{bx} * 16, rowBytes);
    }
  }
}

}  // namespace quarlo
