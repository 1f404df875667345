// Draws every texture of the game, writes each as a DXT5 DDS resource with a PNG preview
// of what the compressed texture looks like, and writes the program's icon as C++ source.
//   art_gen OUT_DIR MONO_FONT BOLD_FONT
// Deterministic: the same inputs give the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <filesystem>
#include <fstream>
#include <string>

#include "dds.h"
#include "textures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace {

// True only if the file opened and every byte was written; an existing file is truncated first.
bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Over a checkerboard, so that transparent parts show as such in any image viewer.
void WritePreview(const fs::path& path, int w, int h, const std::vector<uint8_t>& rgba) {
  // Blends each texel over grey 16-pixel squares of 200 and 232: a channel of 255 with alpha 128
  // over 232 gives (255 * 128 + 232 * 127) / 255 = 243.
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      int bg = ((x / 16 + y / 16) % 2) ? 200 : 232;
      int a = rgba[i * 4 + 3];
      for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = static_cast<uint8_t>((rgba[i * 4 + k] * a + bg * (255 - a)) / 255);
    }
  }
  stbi_write_png(path.string().c_str(), w, h, 3, rgb.data(), w * 3);
}

// A mock-up of a stage frame put together from the compressed textures the way the game
// places them, to judge the art together at the size a player sees it.
struct Sheet {
  // rgba holds w * h * 4 bytes, row by row.
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

// Draws the source rectangle (sx, sy, sw, sh) into the destination rectangle (dx, dy, dwid, dhei)
// of a float RGB image, with bilinear sampling and alpha blending over what is already there.
void Blit(std::vector<float>& dst, int dw, int dh, const Sheet& s, float sx, float sy, float sw,
          float sh, float dx, float dy, float dwid, float dhei) {
  // The loops are clipped to the image, with one extra pixel for a partly covered edge; the test
  // below keeps only pixels whose centres fall inside the rectangle.
  for (int y = std::max(0, (int)dy); y < std::min(dh, (int)(dy + dhei) + 1); ++y) {
    for (int x = std::max(0, (int)dx); x < std::min(dw, (int)(dx + dwid) + 1); ++x) {
      float u = (x + 0.5f - dx) / dwid, v = (y + 0.5f - dy) / dhei;
      if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
      // Subtracting half a texel places texel centres on whole coordinates, so u = 0.5 on a
      // 256-wide source lands between texels 127 and 128.
      float tx = sx + u * sw - 0.5f, ty = sy + v * sh - 0.5f;
      int x0 = (int)std::floor(tx), y0 = (int)std::floor(ty);
      float fx = tx - x0, fy = ty - y0;
      float c[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the right neighbour and bit 1 the lower one; clamping repeats edge
        // texels rather than reading outside the sheet. The four weights sum to 1.
        int xx = std::clamp(x0 + (k & 1), 0, s.w - 1), yy = std::clamp(y0 + (k >> 1), 0, s.h - 1);
        float wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
        const uint8_t* p = &s.rgba[((size_t)yy * s.w + xx) * 4];
        for (int ch = 0; ch < 4; ++ch) c[ch] += wgt * p[ch];
      }
      // The sampled colour is not premultiplied: each channel moves from the old value toward the
      // sample by the sample's alpha.
      float a = c[3] / 255;
      float* d = &dst[((size_t)y * dw + x) * 3];
      for (int ch = 0; ch < 3; ++ch) d[ch] = d[ch] * (1 - a) + c[ch] * a;
    }
  }
}

// Draws a 1600 x 900 image that starts black; each later call paints over earlier ones, so call
// order is layer order. t is not const because operator[] is used to look sheets up by name.
void WriteMockup(const fs::path& path, std::map<std::string, Sheet>& t) {
  const int W = 1600, H = 900;
  std::vector<float> img((size_t)W * H * 3, 0);
  // Takes a centre and half-extents and turns them into the top-left corner and full size that
  // Blit wants.
  auto sprite = [&](const char* name, float sx, float sy, float sw, float sh, float cx, float cy,
                    float hw, float hh) {
    Blit(img, W, H, t[name], sx, sy, sw, sh, cx - hw, cy - hh, hw * 2, hh * 2);
  };
  auto text = [&](const std::string& s, float x, float y, float w, float h) {
    for (size_t i = 0; i < s.size(); ++i) {
      // The font atlas is 16 columns of 64 x 128 cells starting at character 32: 'A' (65) gives k
      // = 33, so the cell at (64, 256). Character i is drawn w pixels further right.
      int k = (unsigned char)s[i] - 32;
      Blit(img, W, H, t["font_128_64.lmtex"], (k % 16) * 64.0f, (k / 16) * 128.0f, 64, 128,
           x + w * i, y, w, h);
    }
  };
  sprite("distant_view.lmtex", 0, 0, 512, 256, 800, 200, 800, 200);
  sprite("ground.lmtex", 0, 0, 512, 256, 0, 650, 1000, 250);
  sprite("ground.lmtex", 0, 0, 512, 256, 2000, 650, 1000, 250);
  // Each tree is {centre x, half-width, half-height, variant}. Variant 300 picks the source column
  // (3 - 1) * 256 = 512, and every tree's bottom edge lands at y 450.
  const float trees[][5] = {{420, 150, 330, 100}, {760, 120, 260, 200}, {1250, 170, 360, 300},
                            {1620, 130, 280, 400}, {260, 110, 240, 300}};
  for (auto& tr : trees)
    sprite("wood.lmtex", (tr[3] / 100 - 1) * 256, 0, 256, 512, tr[0] - tr[1], 450 - tr[2], tr[1], tr[2]);
  sprite("generate_hole.lmtex", 0, 0, 512, 368, 1000, 350, 300, 200);
  // Enemies: standing (left), walking bob, hurt, breaking; lines 500, 600, 700.
  sprite("rock_enemy.lmtex", 0, 256, 256, 256, 1150, 500, 100, 100);
  sprite("rock_enemy.lmtex", 256, 246, -256, 256, 450, 600, 100, 100);
  sprite("rock_enemy.lmtex", 0, 0, 256, 256, 1000, 700, 100, 100);
  sprite("rock_enemy.lmtex", 512, 0, 256, 256, 1350, 700, 100, 100);
  for (float ex : {1150.0f, 450.0f, 1000.0f}) {
    // The row follows from the x position. The enemy at 1000 is drawn with 40 life, so its fill is
    // 0.78 * 40 = 31.2 half-wide inside a frame 80 half-wide.
    float ey = ex == 1150 ? 500 : (ex == 450 ? 600 : 700);
    float hp = ex == 1000 ? 40 : 100;
    sprite("life.lmtex", 0, 0, 32, 32, ex, ey - 100, 0.78f * hp, 8);
    sprite("gauge.lmtex", 0, 0, 256, 32, ex, ey - 100, 80, 10);
  }
  // The player striking (step 1, last frame) and a dust puff behind.
  sprite("smog.lmtex", 0, 0, 128, 128, 600, 750, 30, 30);
  sprite("ulmerdas256.lmtex", 256, 512, 256, 256, 720, 700, 100, 100);
  sprite("sword.lmtex", 0, 1280, 512, 256, 750, 730, 300, 100);
  sprite("ulmerdas256.lmtex", 0, 256, 256, 256, 250, 800, 100, 100);
  // Score display.
  sprite("combo.lmtex", 0, 0, 32, 32, 220, 240, 130, 20);
  sprite("gauge.lmtex", 0, 0, 256, 32, 220, 240, 180, 20);
  text("COMBO!", 120, 160, 50, 100);
  text("3", 50, 50, 75, 150);
  text("SCORE:000000000120", 1010, 90, 30, 60);
  text("HISCORE:000000004560", 950, 30, 30, 60);
  std::vector<uint8_t> rgb(img.size());
  // Channels are clamped to 0..255 and then truncated.
  for (size_t i = 0; i < img.size(); ++i) rgb[i] = (uint8_t)std::clamp(img[i], 0.0f, 255.0f);
  stbi_write_png(path.string().c_str(), W, H, 3, rgb.data(), W * 3);
}

// For each size, draws the icon, writes a PNG preview and emits its RGBA bytes as a C++ array, 24
// to a line. It then emits a table of {width, height, pixels} and an icon set whose count comes
// from std::size(sizes). Returns whether the stream is still good after the text is written.
bool WriteIconSource(const fs::path& path, fs::path previewDir) {
  const int sizes[] = {16, 32, 48, 256};
  std::string src =
      "// Made by the art generator at build time: the program's icon in four sizes.\n"
      "#include <cstdint>\n\n#include \"quarlo/abi.h\"\n\nnamespace {\n";
  for (int s : sizes) {
    art::Canvas c(s, s);
    art::DrawIcon(c);
    std::vector<uint8_t> px = c.Bytes();
    stbi_write_png((previewDir / ("icon_" + std::to_string(s) + ".png")).string().c_str(), s, s, 4,
                   px.data(), s * 4);
    src += "const uint8_t kIcon" + std::to_string(s) + "[] = {";
    for (size_t i = 0; i < px.size(); ++i) {
      if (i % 24 == 0) src += "\n";
      src += std::to_string(px[i]) + ",";
    }
    src += "\n};\n";
  }
  src += "const quarlo::IconImage kImages[] = {\n";
  for (int s : sizes)
    src += "    {" + std::to_string(s) + ", " + std::to_string(s) + ", kIcon" + std::to_string(s) + "},\n";
  src += "};\n}  // namespace\n\nnamespace varno {\nextern const quarlo::IconSet kProgramIcon = {" +
         std::to_string(std::size(sizes)) + ", kImages};\n}  // namespace varno\n";
  std::ofstream out(path, std::ios::trunc);
  out << src;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong usage, 1 means a file could not be written.
  if (argc != 4) {
    std::fprintf(stderr, "usage: art_gen OUT_DIR MONO_FONT BOLD_FONT\n");
    return 2;
  }
  fs::path outDir = argv[1];
  // The font paths are set before any texture is drawn, because the text textures read them.
  art::gMonoFontPath = argv[2];
  art::gBoldFontPath = argv[3];
  fs::path previewDir = outDir / "preview";
  fs::create_directories(previewDir);

  std::map<std::string, Sheet> decoded;
  for (const art::TextureDef& def : art::AllTextures()) {
    art::Canvas canvas(def.width, def.height);
    def.draw(canvas);
    canvas.BleedColour(6);
    // Every size in AllTextures is a multiple of 4, as EncodeDds needs.
    std::vector<uint8_t> dds = art::EncodeDds(def.width, def.height, canvas.Bytes());
    if (!WriteFile(outDir / def.name, dds)) {
      std::fprintf(stderr, "art_gen: cannot write %s\n", def.name.c_str());
      return 1;
    }
    // The preview shows the texture as the game gets it, after compression.
    art::DecodedDds back = art::DecodeDds(dds);
    // The stem is the name up to its first dot: "font_128_64.lmtex" gives "font_128_64".
    std::string stem = def.name.substr(0, def.name.find('.'));
    WritePreview(previewDir / (stem + ".png"), def.width, def.height, back.rgba);
    // Keyed by the full resource name, because WriteMockup looks sheets up by that name.
    decoded[def.name] = Sheet{def.width, def.height, std::move(back.rgba)};
  }
  WriteMockup(previewDir / "stage_mockup.png", decoded);
  if (!WriteIconSource(outDir / "varno_icon.cpp", previewDir)) {
    std::fprintf(stderr, "art_gen: cannot write the icon source\n");
    return 1;
  }
  return 0;
}
