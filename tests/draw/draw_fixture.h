// What the drawing tests share: DDS files made in code, a started runtime with its frame
// read back after presenting, and owners for loaded textures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw/device.h"
#include "draw/texture.h"
#include "quarlo/exports_decl.h"
#include "support/support.h"

namespace quarlo::test {

// One DXT5 block of a single colour (RGB 5:6:5) at full opacity.
inline std::string SolidBlock(uint16_t rgb565) {
  std::string b(16, '\0');
  b[0] = b[1] = '\xFF';  // both alpha ends 255, every index 0
  b[8] = static_cast<char>(rgb565 & 0xFF);
  b[9] = static_cast<char>(rgb565 >> 8);
  b[10] = b[8];
  b[11] = b[9];  // both colour ends the same, every index 0
  return b;
}

inline constexpr uint16_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F,
                          kWhite565 = 0xFFFF;

struct DdsHeader {
  uint32_t width = 64, height = 64;
  std::string signature = "DDS ";
  uint32_t headerSize = 124, pixelFormatSize = 32, pixelFormatFlags = 0x4;
  std::string fourCC = "DXT5";
};

inline void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

inline std::string DdsHeaderBytes(const DdsHeader& h) {
  std::string s(128, '\0');
  s.replace(0, 4, h.signature.substr(0, 4));
  PutU32(s, 4, h.headerSize);
  PutU32(s, 12, h.height);
  PutU32(s, 16, h.width);
  PutU32(s, 76, h.pixelFormatSize);
  PutU32(s, 80, h.pixelFormatFlags);
  s.replace(84, 4, h.fourCC.substr(0, 4));
  return s;
}

// A texture of four solid quadrants: red top left, green top right, blue bottom left,
// white bottom right.
inline std::string QuadrantDds(uint32_t side = 64) {
  DdsHeader h;
  h.width = h.height = side;
  std::string s = DdsHeaderBytes(h);
  const uint32_t blocks = side / 4;
  for (uint32_t by = 0; by < blocks; ++by) {
    for (uint32_t bx = 0; bx < blocks; ++bx) {
      const bool right = bx >= blocks / 2, bottom = by >= blocks / 2;
      s += SolidBlock(bottom ? (right ? kWhite565 : kBlue565) : (right ? kGreen565 : kRed565));
    }
  }
  return s;
}

// A solid texture of any power-of-two size.
inline std::string SolidDds(uint32_t w, uint32_t h, uint16_t rgb565 = kWhite565) {
  DdsHeader header;
  header.width = w;
  header.height = h;
  std::string s = DdsHeaderBytes(header);
  const std::string block = SolidBlock(rgb565);
  for (uint64_t i = 0; i < uint64_t{(w + 3) / 4} * ((h + 3) / 4); ++i) s += block;
  return s;
}

// Drops a library object as its owner does: the destructor slot, then the block.
struct DropObject {
  template <typename T>
  void operator()(T* object) const {
    if (!object) return;
    object->header.dtor(object);
    FreeMem(object);
  }
};
using TexRef = std::unique_ptr<Tex, DropObject>;

// Writes a resource for debug mode (under Res/) and loads it as a texture.
inline TexRef LoadTestTex(Runtime& rt, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(rt / "Res");
  WriteFile(rt / ("Res/" + name), bytes);
  TestStr s(std::u16string(name.begin(), name.end()));
  return TexRef(LoadTex(nullptr, s));
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A presented frame, read back.
struct Frame {
  std::vector<uint8_t> rgba;
  uint32_t width = 0, height = 0;
  Rgb At(uint32_t x, uint32_t y) const {
    const size_t i = (size_t{y} * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// Presents what was drawn, reads it back, and clears for the next frame as Act does.
inline Frame Present() {
  ::Flip();
  Frame f;
  EXPECT_TRUE(ReadPresentedFrame(f.rgba, f.width, f.height));
  ::Clear();
  return f;
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 1) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline Rgb Black() { return {0, 0, 0}; }
inline Rgb Red() { return {255, 0, 0}; }
inline Rgb Green() { return {0, 255, 0}; }
inline Rgb Blue() { return {0, 0, 255}; }
inline Rgb White() { return {255, 255, 255}; }

}  // namespace quarlo::test
