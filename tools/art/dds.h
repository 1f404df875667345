// DXT5 (BC3) block coding and the DDS texture file the runtime loads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Compresses one 4 x 4 block of RGBA bytes (row by row) into 16 bytes of DXT5.
std::array<uint8_t, 16> EncodeBlock(const uint8_t rgba[64]);
// Decodes 16 bytes of DXT5 into 4 x 4 RGBA bytes.
void DecodeBlock(const uint8_t block[16], uint8_t rgba[64]);

// A whole DDS file: 128-byte header, then one level of DXT5 blocks, row of blocks after row.
// Width and height are powers of two of at least 4.
std::vector<uint8_t> EncodeDds(int width, int height, const std::vector<uint8_t>& rgba);

struct DecodedDds {
  bool ok = false;
  uint32_t headerSize = 0, pixelFormatSize = 0, pixelFormatFlags = 0, mipCount = 0;
  std::string fourCC;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
};
// Reads what EncodeDds writes; ok is false for a file too short or not DDS.
DecodedDds DecodeDds(const std::vector<uint8_t>& file);

}  // namespace art
