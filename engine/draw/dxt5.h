// DXT5 blocks decoded to plain RGBA, for devices that sample plain texels faster than blocks.
#pragma once

#include <cstdint>

namespace quarlo {

// Decodes the blocks of a width by height image (both multiples of 4; rows of blocks in
// order, 16 bytes a block) into width * height RGBA texels, rows top first. The texels are
// the ones the software rasterizer samples from the blocks: ends widened by repeating their
// high bits, the points between them stepped in 256ths and rounded down.
void DecodeDxt5(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* rgba);

}  // namespace quarlo
