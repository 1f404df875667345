// Draws every texture of the game, writes each as a DXT5 DDS resource with a PNG preview
// of what the compressed texture looks like, and writes the program's icon as C++ source.
//   art_gen OUT_DIR MONO_FONT BOLD_FONT
// Deterministic: the same inputs give the same bytes.
#include <cstdio>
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

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Over a checkerboard, so that transparent parts show as such in any image viewer.
void WritePreview(const fs::path& path, int w, int h, const std::vector<uint8_t>& rgba) {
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
  if (argc != 4) {
    std::fprintf(stderr, "usage: art_gen OUT_DIR MONO_FONT BOLD_FONT\n");
    return 2;
  }
  fs::path outDir = argv[1];
  art::gMonoFontPath = argv[2];
  art::gBoldFontPath = argv[3];
  fs::path previewDir = outDir / "preview";
  fs::create_directories(previewDir);

  for (const art::TextureDef& def : art::AllTextures()) {
    art::Canvas canvas(def.width, def.height);
    def.draw(canvas);
    canvas.BleedColour(6);
    std::vector<uint8_t> dds = art::EncodeDds(def.width, def.height, canvas.Bytes());
    if (!WriteFile(outDir / def.name, dds)) {
      std::fprintf(stderr, "art_gen: cannot write %s\n", def.name.c_str());
      return 1;
    }
    // The preview shows the texture as the game gets it, after compression.
    art::DecodedDds back = art::DecodeDds(dds);
    std::string stem = def.name.substr(0, def.name.find('.'));
    WritePreview(previewDir / (stem + ".png"), def.width, def.height, back.rgba);
  }
  if (!WriteIconSource(outDir / "varno_icon.cpp", previewDir)) {
    std::fprintf(stderr, "art_gen: cannot write the icon source\n");
    return 1;
  }
  return 0;
}
