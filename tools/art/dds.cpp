/*
 * Converts between RGBA texels and DXT5 blocks, and wraps the blocks in a DDS file. EncodeDds
 * fills a zeroed 128-byte little-endian header through Put32, then copies each 4 x 4 tile of the
 * image, row by row, into a 64-byte buffer for EncodeBlock, which hands it to stb_dxt. DecodeDds
 * reads the same header fields back with Get32 and runs DecodeBlock over the blocks in the same
 * order, copying each tile to its place. Blocks are 16 bytes each and run left to right, then top
 * to bottom.
 */
#include "dds.h"

#include <cstring>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

namespace art {

namespace {

// Writes v little-endian over four bytes that must already exist in out.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  return v;
}

// Widens the 5- and 6-bit fields to 8 bits by repeating their top bits, so 0 stays 0 and 31
// becomes 255; red 16 gives 128 | 4 = 132.
void Expand565(uint16_t c, int out[3]) {
  int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  out[0] = (r << 3) | (r >> 2);
  out[1] = (g << 2) | (g >> 4);
  out[2] = (b << 3) | (b >> 2);
}

}  // namespace

std::array<uint8_t, 16> EncodeBlock(const uint8_t rgba[64]) {
  std::array<uint8_t, 16> out{};
  stb_compress_dxt_block(out.data(), rgba, 1, STB_DXT_HIGHQUAL);
  return out;
}

void DecodeBlock(const uint8_t block[16], uint8_t rgba[64]) {
  // Alpha: two endpoints and sixteen 3-bit indexes.
  int a0 = block[0], a1 = block[1];
  int alpha[8] = {a0, a1};
  // A larger first endpoint gives eight steps with six blends: for a0 = 200 and a1 = 60, alpha[2]
  // = (6 * 200 + 60) / 7 = 180. Otherwise four blends sit between the endpoints and the last two
  // codes are fixed at 0 and 255.
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  // Six bytes hold 48 bits of alpha indexes, three per texel, with texel i at bit 3i.
  uint64_t abits = 0;
  for (int i = 0; i < 6; ++i) abits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
  // Colour: two 5:6:5 endpoints, always four colours in DXT5.
  uint16_t c0 = static_cast<uint16_t>(block[8] | (block[9] << 8));
  uint16_t c1 = static_cast<uint16_t>(block[10] | (block[11] << 8));
  int e0[3], e1[3], col[4][3];
  Expand565(c0, e0);
  Expand565(c1, e1);
  for (int k = 0; k < 3; ++k) {
    col[0][k] = e0[k];
    col[1][k] = e1[k];
    // The two middle colours sit a third of the way along each channel: endpoints 255 and 0 give
    // 170 and 85.
    col[2][k] = (2 * e0[k] + e1[k]) / 3;
    col[3][k] = (e0[k] + 2 * e1[k]) / 3;
  }
  uint32_t cbits = static_cast<uint32_t>(block[12] | (block[13] << 8) | (block[14] << 16) |
                                         (static_cast<uint32_t>(block[15]) << 24));
  for (int i = 0; i < 16; ++i) {
    // Two bits per texel, texel 0 in the low bits, texels in row order, matching the order of the
    // output bytes.
    int ci = (cbits >> (2 * i)) & 3;
    rgba[i * 4 + 0] = static_cast<uint8_t>(col[ci][0]);
    rgba[i * 4 + 1] = static_cast<uint8_t>(col[ci][1]);
    rgba[i * 4 + 2] = static_cast<uint8_t>(col[ci][2]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(alpha[(abits >> (3 * i)) & 7]);
  }
}

std::vector<uint8_t> EncodeDds(int width, int height, const std::vector<uint8_t>& rgba) {
  const size_t dataSize = static_cast<size_t>(width) * height;  // 16 bytes per 16 texels
  // Zero-filled, so any header field not written below reads as 0; 128 covers the 4-byte magic and
  // the 124-byte header.
  std::vector<uint8_t> out(128 + dataSize, 0);
  std::memcpy(out.data(), "DDS ", 4);
  Put32(out, 4, 124);
  // Caps, height, width, pixel format and linear size are given.
  Put32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);
  Put32(out, 12, static_cast<uint32_t>(height));
  Put32(out, 16, static_cast<uint32_t>(width));
  Put32(out, 20, static_cast<uint32_t>(dataSize));
  Put32(out, 28, 1);  // one mip level
  Put32(out, 76, 32);
  Put32(out, 80, 0x4);  // four-character code present
  std::memcpy(out.data() + 84, "DXT5", 4);
  Put32(out, 108, 0x1000);  // a texture

  size_t at = 128;
  uint8_t block[64];
  // Width and height must be multiples of 4 and rgba must hold width * height * 4 bytes; an 8 x 4
  // image gives two blocks, at offsets 128 and 144.
  for (int by = 0; by < height; by += 4) {
    for (int bx = 0; bx < width; bx += 4) {
      for (int y = 0; y < 4; ++y)
        std::memcpy(block + y * 16, rgba.data() + (static_cast<size_t>(by + y) * width + bx) * 4,
                    16);
      auto enc = EncodeBlock(block);
      std::memcpy(out.data() + at, enc.data(), 16);
      at += 16;
    }
  }
  return out;
}

DecodedDds DecodeDds(const std::vector<uint8_t>& file) {
  DecodedDds d;
  // Returns with ok false and every field at its default.
  if (file.size() < 128 || std::memcmp(file.data(), "DDS ", 4) != 0) return d;
  d.headerSize = Get32(file, 4);
  d.height = static_cast<int>(Get32(file, 12));
  d.width = static_cast<int>(Get32(file, 16));
  d.mipCount = Get32(file, 28);
  d.pixelFormatSize = Get32(file, 76);
  d.pixelFormatFlags = Get32(file, 80);
  d.fourCC.assign(reinterpret_cast<const char*>(file.data()) + 84, 4);
  // The header fields read above are kept even when this check fails; ok stays false and rgba
  // empty.
  if (d.width <= 0 || d.height <= 0 || d.width % 4 || d.height % 4 ||
      file.size() < 128 + static_cast<size_t>(d.width) * d.height)
    return d;
  d.rgba.assign(static_cast<size_t>(d.width) * d.height * 4, 0);
  size_t at = 128;
  uint8_t block[64];
  for (int by = 0; by < d.height; by += 4) {
    for (int bx = 0; bx < d.width; bx += 4) {
      // The size check above guarantees each 16-byte block lies inside file.
      DecodeBlock(file.data() + at, block);
      at += 16;
      for (int y = 0; y < 4; ++y)
        std::memcpy(d.rgba.data() + (static_cast<size_t>(by + y) * d.width + bx) * 4,
                    block + y * 16, 16);
    }
  }
  d.ok = true;
  return d;
}

}  // namespace art
