// The font target's input: how the text is drawn, then the font file.
//
//   int16 pixel size, int16 spacing (little-endian, signed: refused values included)
//   uint8 n, then n UTF-16 units (little-endian) of text
//   the font file, to the end
//
// Shared by the target, the seed writer and the seed test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quarlo::fuzz {

struct FontInput {
  int64_t pixelSize = 0;
  int64_t spacing = 0;
  std::u16string text;
  const uint8_t* font = nullptr;
  size_t fontSize = 0;
};

// Pixel sizes past the largest strip's side add no new path, only rendering time.
inline constexpr int64_t kMaxFuzzPixelSize = 4200;

inline std::optional<FontInput> ReadFontInput(const uint8_t* data, size_t size) {
  if (size < 5) return std::nullopt;
  FontInput in;
  in.pixelSize = static_cast<int16_t>(data[0] | data[1] << 8);
  if (in.pixelSize > kMaxFuzzPixelSize) in.pixelSize = kMaxFuzzPixelSize;
  in.spacing = static_cast<int16_t>(data[2] | data[3] << 8);
  const size_t n = data[4];
  if (size < 5 + 2 * n) return std::nullopt;
  for (size_t i = 0; i < n; ++i) {
    in.text += static_cast<char16_t>(data[5 + 2 * i] | data[6 + 2 * i] << 8);
  }
  in.font = data + 5 + 2 * n;
  in.fontSize = size - 5 - 2 * n;
  return in;
}

inline std::string FontInputBytes(int16_t pixelSize, int16_t spacing, const std::u16string& text,
                                  const std::string& font) {
  std::string out;
  auto put16 = [&](uint16_t v) { out += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  put16(static_cast<uint16_t>(pixelSize));
  put16(static_cast<uint16_t>(spacing));
  out += static_cast<char>(text.size());
  for (char16_t u : text) put16(u);
  return out + font;
}

}  // namespace quarlo::fuzz
