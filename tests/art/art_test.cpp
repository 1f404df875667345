// The generated textures as the runtime and the game read them: DDS headers, sizes, the cells
// and frames the game cuts from each, and the block coding itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas.h"
#include "dds.h"
#include "textures.h"

namespace {

struct Expected {
  const char* name;
  int w, h;
};

// Every texture the game loads, at the size its cells and frames need.
const Expected kTextures[] = {
    {"title.lmtex", 1024, 256},         {"font_128_64.lmtex", 1024, 1024},
    {"ulmerdas256.lmtex", 1024, 1024},  {"sword.lmtex", 1024, 2048},
    {"sword_512_128.lmtex", 512, 128},  {"bullet.lmtex", 64, 64},
    {"smog.lmtex", 128, 128},           {"combo.lmtex", 32, 32},
    {"gauge.lmtex", 256, 32},           {"life.lmtex", 32, 32},
    {"generate_hole.lmtex", 512, 512},  {"rock_enemy.lmtex", 1024, 512},
    {"ground.lmtex", 512, 256},         {"distant_view.lmtex", 512, 256},
    {"wood.lmtex", 1024, 512},
};

std::vector<uint8_t> ReadRes(const std::string& name) {
  std::ifstream in(std::string(VARNO_RES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

art::DecodedDds Load(const std::string& name) {
  art::DecodedDds d = art::DecodeDds(ReadRes(name));
  EXPECT_TRUE(d.ok) << name;
  return d;
}

const uint8_t* Px(const art::DecodedDds& d, int x, int y) {
  return d.rgba.data() + (static_cast<size_t>(y) * d.width + x) * 4;
}

// Texels of a rectangle whose alpha is above the threshold.
int Ink(const art::DecodedDds& d, int x0, int y0, int w, int h, int threshold = 128) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += Px(d, x, y)[3] > threshold;
  return n;
}

bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

TEST(ArtFiles, EveryTextureIsAOneLevelDxt5DdsOfItsSize) {
  for (const Expected& e : kTextures) {
    SCOPED_TRACE(e.name);
    std::vector<uint8_t> file = ReadRes(e.name);
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "DDS ");
    art::DecodedDds d = art::DecodeDds(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.headerSize, 124u);
    EXPECT_EQ(d.pixelFormatSize, 32u);
    EXPECT_TRUE(d.pixelFormatFlags & 0x4);
    EXPECT_EQ(d.fourCC, "DXT5");
    EXPECT_EQ(d.mipCount, 1u);
    EXPECT_EQ(d.width, e.w);
    EXPECT_EQ(d.height, e.h);
    EXPECT_TRUE(PowerOfTwo(d.width) && d.width <= 4096);
    EXPECT_TRUE(PowerOfTwo(d.height) && d.height <= 4096);
    // Exactly the top level: a block of 16 bytes for every 4 x 4 texels.
    EXPECT_EQ(file.size(), 128u + static_cast<size_t>(e.w) * e.h);
    EXPECT_GT(Ink(d, 0, 0, d.width, d.height, 8), 0) << "the texture is empty";
  }
}

TEST(ArtFiles, GlyphSheetHasInkInEveryPrintableCellAndStaysInsideItsCells) {
  art::DecodedDds d = Load("font_128_64.lmtex");
  ASSERT_TRUE(d.ok);
  for (int code = 32; code < 128; ++code) {
    SCOPED_TRACE(code);
    int k = code - 32, x = (k % 16) * 64, y = (k / 16) * 128;
    int ink = Ink(d, x, y, 64, 128);
    if (code == 32) {
      EXPECT_EQ(ink, 0) << "the blank has no ink";
    } else {
      EXPECT_GT(ink, 20);
    }
    // A clear border keeps a glyph from bleeding into its neighbours when filtered.
    EXPECT_EQ(Ink(d, x, y, 64, 2, 8) + Ink(d, x, y + 126, 64, 2, 8) + Ink(d, x, y, 1, 128, 8) +
                  Ink(d, x + 63, y, 1, 128, 8),
              0);
  }
  EXPECT_EQ(Ink(d, 0, 768, 1024, 256, 8), 0) << "no cells below code 127";
}

TEST(ArtFiles, GlyphsWithoutDescendersLeaveTheLowerPartOfTheirCellsFree) {
  // "COMBO!" stands on its gauge, whose frame begins at row 77 of the label's cells: capitals,
  // digits and the score's punctuation end, outline and shadow included, above row 72.
  art::DecodedDds d = Load("font_128_64.lmtex");
  ASSERT_TRUE(d.ok);
  std::string codes = "ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789!:";
  for (char ch : codes) {
    SCOPED_TRACE(ch);
    int k = ch - 32, x = (k % 16) * 64, y = (k / 16) * 128;
    EXPECT_EQ(Ink(d, x, y + 72, 64, 56, 8), 0);
  }
  // ... and stay as tall as they must to read: a capital spans more than 55 rows of its cell.
  int k = 'H' - 32, x = (k % 16) * 64, y = (k / 16) * 128;
  int first = -1, last = -1;
  for (int row = 0; row < 128; ++row) {
    if (Ink(d, x, y + row, 64, 1) == 0) continue;
    if (first < 0) first = row;
    last = row;
  }
  EXPECT_GT(last - first, 55);
}

TEST(ArtFiles, GroundTileWrapsWithoutASeam) {
  art::DecodedDds d = Load("ground.lmtex");
  ASSERT_TRUE(d.ok);
  auto colDiff = [&](int a, int b) {
    double sum = 0;
    for (int y = 0; y < d.height; ++y)
      for (int c = 0; c < 4; ++c) sum += std::abs(Px(d, a, y)[c] - Px(d, b, y)[c]);
    return sum / (d.height * 4);
  };
  double inside = 0;
  for (int x = 0; x + 1 < d.width; ++x) inside += colDiff(x, x + 1);
  inside /= d.width - 1;
  // The last column runs into the first as smoothly as any column into the next.
  double seam = colDiff(d.width - 1, 0);
  EXPECT_LT(seam, 2 * inside + 1.0);
  EXPECT_LT(seam, 8.0);
  EXPECT_EQ(Ink(d, 0, 0, d.width, d.height, 254), d.width * d.height) << "the ground is opaque";
}

TEST(ArtFiles, LeftFacingBodyCellsMirrorTheRightFacingOnes) {
  art::DecodedDds d = Load("ulmerdas256.lmtex");
  ASSERT_TRUE(d.ok);
  for (int row : {0, 2}) {
    for (int col = 0; col < 3; ++col) {
      SCOPED_TRACE(testing::Message() << "cell " << col << ", " << row);
      EXPECT_GT(Ink(d, col * 256, row * 256, 256, 256), 2000);
      double sum = 0;
      int worst = 0;
      for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
          const uint8_t* a = Px(d, col * 256 + x, row * 256 + y);
          const uint8_t* b = Px(d, col * 256 + 255 - x, (row + 1) * 256 + y);
          for (int c = 0; c < 4; ++c) {
            int diff = std::abs(a[c] - b[c]);
            sum += diff;
            worst = std::max(worst, diff);
          }
        }
      }
      // Block compression may round a mirrored block a little differently.
      EXPECT_LT(sum / (256.0 * 256 * 4), 1.0);
      EXPECT_LT(worst, 64);
    }
  }
}

TEST(ArtFiles, FramesTheGameCutsHoldPictures) {
  art::DecodedDds sword = Load("sword.lmtex");
  ASSERT_TRUE(sword.ok);
  for (int col = 0; col < 2; ++col)
    for (int k = 0; k < 6; ++k) EXPECT_GT(Ink(sword, col * 512, k * 256, 512, 256), 500) << col << k;

  art::DecodedDds rock = Load("rock_enemy.lmtex");
  ASSERT_TRUE(rock.ok);
  for (int col = 0; col < 4; ++col) EXPECT_GT(Ink(rock, col * 256, 0, 256, 256), 1500) << col;
  EXPECT_GT(Ink(rock, 0, 256, 256, 256), 5000);
  // The walk bob samples the standing cell 10 texels higher: those rows above it and the
  // rows it then leaves out at the bottom must be empty.
  EXPECT_EQ(Ink(rock, 0, 244, 256, 12, 0), 0);
  EXPECT_EQ(Ink(rock, 0, 500, 256, 12, 0), 0);

  art::DecodedDds wood = Load("wood.lmtex");
  ASSERT_TRUE(wood.ok);
  for (int col = 0; col < 4; ++col) {
    EXPECT_GT(Ink(wood, col * 256, 0, 256, 512), 10000) << col;
    // Each tree stands on the bottom edge of its column.
    EXPECT_GT(Ink(wood, col * 256, 500, 256, 12), 50) << col;
  }

  art::DecodedDds title = Load("title.lmtex");
  ASSERT_TRUE(title.ok);
  EXPECT_GT(Ink(title, 0, 0, 600, 160), 20000);
  EXPECT_EQ(Ink(title, 600, 0, 424, 256, 8) + Ink(title, 0, 160, 600, 96, 8), 0)
      << "the logo keeps to its 600 x 160 texels";
  // The arc behind the name ends in points above the logo's lower edge instead of being cut
  // by it.
  EXPECT_EQ(Ink(title, 0, 150, 600, 10, 8), 0);

  art::DecodedDds hole = Load("generate_hole.lmtex");
  ASSERT_TRUE(hole.ok);
  EXPECT_EQ(Ink(hole, 0, 368, 512, 144, 8), 0) << "the hole keeps to its 512 x 368 texels";

  // The life bar's fill is stretched to any width: every column alike, opaque.
  art::DecodedDds life = Load("life.lmtex");
  ASSERT_TRUE(life.ok);
  EXPECT_EQ(Ink(life, 0, 0, 32, 32, 254), 32 * 32);
  // The gauge frame has a clear window for the fill.
  art::DecodedDds gauge = Load("gauge.lmtex");
  ASSERT_TRUE(gauge.ok);
  EXPECT_GT(Ink(gauge, 0, 0, 256, 32), 1000);
  EXPECT_LT(Px(gauge, 128, 16)[3], 100);
}

// Alpha (0 to 1) of a texture sampled as the runtime does: bilinear, clamped to the edge;
// u and v in texels.
double SampleAlpha(const art::DecodedDds& d, double u, double v) {
  double x = u - 0.5, y = v - 0.5;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  auto at = [&](int px, int py) {
    px = std::clamp(px, 0, d.width - 1);
    py = std::clamp(py, 0, d.height - 1);
    return Px(d, px, py)[3] / 255.0;
  };
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
         (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

TEST(ArtFiles, TheComboFillStaysInsideItsFrameAtEveryLevel) {
  // The score display's gauge: the frame stretched over 360 x 40 units, the fill over
  // 2 x value by 40 about the same centre, value 0 to 180, the frame drawn over the fill.
  art::DecodedDds fill = Load("combo.lmtex");
  art::DecodedDds frame = Load("gauge.lmtex");
  ASSERT_TRUE(fill.ok && frame.ok);
  const double halfW = 180, halfH = 20;
  // Frame texels outside the frame: clear, and past its last opaque texel to either side in
  // the row, or above or below it in the column (the frame is a rounded box).
  auto opaque = [&](int x, int y) { return Px(frame, x, y)[3] >= 128; };
  std::vector<bool> out(static_cast<size_t>(frame.width) * frame.height);
  for (int ty = 0; ty < frame.height; ++ty) {
    for (int tx = 0; tx < frame.width; ++tx) {
      bool left = false, right = false, up = false, down = false;
      for (int k = 0; k < tx; ++k) left = left || opaque(k, ty);
      for (int k = tx + 1; k < frame.width; ++k) right = right || opaque(k, ty);
      for (int k = 0; k < ty; ++k) up = up || opaque(tx, k);
      for (int k = ty + 1; k < frame.height; ++k) down = down || opaque(tx, k);
      out[static_cast<size_t>(ty) * frame.width + tx] = !opaque(tx, ty) && !(left && right && up && down);
    }
  }
  auto outside = [&](double x, double y) {
    int tx = static_cast<int>((x + halfW) / (2 * halfW) * frame.width);
    int ty = static_cast<int>((y + halfH) / (2 * halfH) * frame.height);
    return static_cast<bool>(out[static_cast<size_t>(ty) * frame.width + tx]);
  };
  for (int value : {1, 12, 60, 120, 170, 179, 180}) {
    SCOPED_TRACE(value);
    double worst = 0, centre = 1;
    for (double y = -halfH + 0.125; y < halfH; y += 0.25) {
      for (double x = -value + 0.125; x < value; x += 0.25) {
        double a = SampleAlpha(fill, (x + value) / (2 * value) * fill.width,
                               (y + halfH) / (2 * halfH) * fill.height);
        if (outside(x, y)) worst = std::max(worst, a);
        if (std::fabs(y) < 4 && std::fabs(x) < 0.8 * value) centre = std::min(centre, a);
      }
    }
    EXPECT_LT(worst, 0.03) << "the fill shows outside the frame";
    EXPECT_GT(centre, 0.97) << "the fill shows through the frame's window";
  }
}

// Texels of a rectangle that pass a colour test, opaque or not.
template <typename Pred>
int Count(const art::DecodedDds& d, int x0, int y0, int w, int h, Pred pred) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) n += pred(Px(d, x, y)) ? 1 : 0;
  return n;
}

TEST(ArtFiles, TreesStandInTheGrassOnAFootThatEndsInsideTheirColumn) {
  art::DecodedDds wood = Load("wood.lmtex");
  ASSERT_TRUE(wood.ok);
  for (int col = 0; col < 4; ++col) {
    SCOPED_TRACE(col);
    // Stretched to any size, the foot shows whole: the last rows of the column are clear.
    EXPECT_EQ(Ink(wood, col * 256, 509, 256, 3, 8), 0);
    // Blades of grass in front of the foot, and a soft shadow around it.
    int grass = Count(wood, col * 256, 480, 256, 29, [](const uint8_t* p) {
      return p[3] > 200 && p[1] > p[0] + 30 && p[1] > p[2] + 30;
    });
    int shadow = Count(wood, col * 256, 480, 256, 29,
                       [](const uint8_t* p) { return p[3] > 16 && p[3] < 160; });
    EXPECT_GT(grass, 150);
    EXPECT_GT(shadow, 300);
  }
}

TEST(ArtFiles, TheFighterCarriesHisSwordSheathedWhereHeDoesNotSwingIt) {
  // The gold guard and pommel of the sheathed sword stand out above his shoulders in the
  // standing, walking and running cells. The game shows the cell at (256, 512) while he
  // attacks, beside the sword in his hand, so there the scabbard is empty. The left-facing
  // cells mirror these.
  art::DecodedDds body = Load("ulmerdas256.lmtex");
  ASSERT_TRUE(body.ok);
  auto gold = [](const uint8_t* p) {
    return p[3] > 200 && p[0] > 170 && p[1] > 120 && p[2] < 110 && p[0] - p[2] > 100;
  };
  for (int row : {0, 2}) {
    for (int col = 0; col < 3; ++col) {
      SCOPED_TRACE(testing::Message() << "cell " << col << ", " << row);
      int n = Count(body, col * 256, row * 256, 256, 120, gold);
      if (col == 1 && row == 2)
        EXPECT_LT(n, 100) << "a second hilt beside the swung sword";
      else
        EXPECT_GT(n, 200);
    }
  }
}

TEST(ArtDxt, KnownBlocksRoundTrip) {
  // A flat colour that 5:6:5 holds exactly comes back exactly.
  uint8_t flat[64];
  for (int i = 0; i < 16; ++i) {
    flat[i * 4 + 0] = 255;
    flat[i * 4 + 1] = 0;
    flat[i * 4 + 2] = 0;
    flat[i * 4 + 3] = 255;
  }
  uint8_t out[64];
  auto block = art::EncodeBlock(flat);
  art::DecodeBlock(block.data(), out);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(out[i], flat[i]) << i;

  // Four greys that one colour line holds and eight steps of opacity come back (nearly) as
  // they were: the coder finds the endpoints and every index.
  uint8_t ramp[64];
  const uint8_t greys[4] = {0, 85, 170, 255};
  for (int i = 0; i < 16; ++i) {
    uint8_t v = greys[(i * 3 + i / 4) % 4];
    ramp[i * 4 + 0] = ramp[i * 4 + 1] = ramp[i * 4 + 2] = v;
    ramp[i * 4 + 3] = static_cast<uint8_t>((i % 8) * 255 / 7);
  }
  block = art::EncodeBlock(ramp);
  art::DecodeBlock(block.data(), out);
  for (int i = 0; i < 64; ++i) EXPECT_NEAR(out[i], ramp[i], 3) << i;
}

TEST(ArtDxt, DecodesAHandMadeBlock) {
  // Alpha endpoints 255 and 0 (eight-step mode); colour endpoints white and black with the
  // indexes 0, 1, 2, 3 repeating along each row.
  uint8_t block[16] = {255, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  // Alpha index 1 (= endpoint 1, value 0) for texel 1 only: bits 3..5.
  block[2] = 1 << 3;
  uint8_t out[64];
  art::DecodeBlock(block, out);
  const int grey[4] = {255, 0, 170, 85};  // index 2 = 2/3 e0 + 1/3 e1, index 3 = 1/3 e0 + 2/3 e1
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(out[i * 4 + 0], grey[i % 4]) << i;
    EXPECT_EQ(out[i * 4 + 2], grey[i % 4]) << i;
    EXPECT_EQ(out[i * 4 + 3], i == 1 ? 0 : 255) << i;
  }
}

TEST(ArtDxt, DdsFileCarriesTheBlocksInRowOrder) {
  // An 8 x 4 picture: left block red, right block blue.
  std::vector<uint8_t> rgba(8 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = rgba.data() + (y * 8 + x) * 4;
      p[0] = x < 4 ? 255 : 0;
      p[2] = x < 4 ? 0 : 255;
      p[3] = 255;
    }
  std::vector<uint8_t> file = art::EncodeDds(8, 4, rgba);
  ASSERT_EQ(file.size(), 128u + 32u);
  art::DecodedDds d = art::DecodeDds(file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.rgba, rgba);
}

TEST(ArtDraw, DrawingIsDeterministic) {
  for (const art::TextureDef& def : art::AllTextures()) {
    if (def.name != "ground.lmtex" && def.name != "rock_enemy.lmtex") continue;
    art::Canvas a(def.width, def.height), b(def.width, def.height);
    def.draw(a);
    def.draw(b);
    EXPECT_EQ(a.Bytes(), b.Bytes()) << def.name;
  }
}

}  // namespace
