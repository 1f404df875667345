// Writes the seed corpora under fuzz/corpus/ with the project's own writers:
//   fuzz_make_seeds CORPUS_DIR [OUTLINE_FONT]
// OUTLINE_FONT, a small TrueType font (scripts/fuzz_seeds.sh makes one), becomes a font seed.
// The effect and texture targets take the build's own files as seeds (scripts/fuzz.sh).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "font_input.h"
#include "pack_writer.h"
#include "quarlo_build/settings.h"
#include "savedata/envelope.h"
#include "support/mesh_file.h"
#include "support/support.h"

namespace fs = std::filesystem;
using namespace quarlo;

namespace {

// A font of two 1-bit glyphs, A and g, 8 pixels high, in FreeType's text bitmap format.
std::string BitmapFont() {
  return "STARTFONT 2.1\n"
         "FONT -fuzz-seed-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
         "SIZE 8 75 75\n"
         "FONTBOUNDINGBOX 8 8 0 -2\n"
         "STARTPROPERTIES 2\n"
         "FONT_ASCENT 6\n"
         "FONT_DESCENT 2\n"
         "ENDPROPERTIES\n"
         "CHARS 3\n"
         "STARTCHAR space\nENCODING 32\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 1 1 0 0\nBITMAP\n00\nENDCHAR\n"
         "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 7 6 0 0\nBITMAP\n"
         "10\n28\n44\n7C\n82\n82\nENDCHAR\n"
         "STARTCHAR g\nENCODING 103\nSWIDTH 750 0\nDWIDTH 6 0\nBBX 5 6 0 -2\nBITMAP\n"
         "78\n88\n88\n78\n08\n70\nENDCHAR\n"
         "ENDFONT\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  const fs::path root = argv[1];
  auto put = [&](const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(root / target);
    test::WriteFile((root / target / name).string(), bytes);
  };

  // A pack for the build's key with entries a, b and c, and an empty one.
  const std::string text = "12,-3.5e2,word\r\nnext";
  put("pack", "three", pack::WritePack(quarlo::build::kPackKey,
                                       {{u"a", "abc"}, {u"b", ""}, {u"c", text}}));
  put("pack", "empty", pack::WritePack(quarlo::build::kPackKey, {}));

  // Envelopes of the fuzz target's key around a short and an empty payload.
  for (const std::string& payload : {std::string("\x39\x30\0\0\0\0\0\0", 8), std::string()}) {
    std::vector<uint8_t> buf(payload.size() + kEnvelopeExtra);
    SealEnvelope(buf.data(), reinterpret_cast<const uint8_t*>(payload.data()), payload.size(),
                 0x0123456789ABCDEFull, 0x1234);
    put("envelope", "payload" + std::to_string(payload.size()),
        std::string(buf.begin(), buf.end()));
  }

  // Meshes: a plain square and cube, and skinned ones of the fewest joints LoadObj takes and
  // of more, their vertices bound to several joints, over several frames.
  test::MeshFile plain;
  plain.elements = {test::Square(1), test::Cube(0.5)};
  put("mesh", "square", plain.Bytes());
  put("mesh", "skinned", test::SkinnedMesh(4, {test::Triangle()}).Bytes());
  test::MeshFile bound = test::SkinnedMesh(6, {test::Square(1), test::Triangle()});
  bound.parents[3] = 0;  // a second branch
  for (test::MeshElement& e : bound.elements) {
    for (size_t i = 0; i < e.vertices.size(); ++i) {
      test::MeshVertex& v = e.vertices[i];
      for (int k = 0; k < 4; ++k) v.joints[k] = static_cast<int64_t>((i + k) % 6);
      v.weights[0] = 0.5;
      v.weights[1] = 0.3;
      v.weights[2] = 0.2;
    }
  }
  const std::vector<double> oneFrame = bound.frames;
  for (int f = 1; f < 3; ++f) bound.frames.insert(bound.frames.end(), oneFrame.begin(), oneFrame.end());
  put("mesh", "skinned_bound", bound.Bytes());

  // Fonts, each behind the text and sizes to draw (font_input.h): a bitmap font of 1-bit
  // glyphs in one 8-pixel strike, drawn at that size, and the outline font given.
  put("font", "bitmap8", fuzz::FontInputBytes(8, 1, u"Ag A", BitmapFont()));
  if (argc == 3) {
    const std::string outline = test::ReadFile(argv[2]);
    put("font", "outline", fuzz::FontInputBytes(24, 1, u"Ag 01", outline));
    put("font", "outline_spaced", fuzz::FontInputBytes(9, 40, u"gA", outline));
  }

  // Text streams in UTF-16 as the writers make them; the first byte picks how they are read.
  auto utf16 = [](const std::u16string& s) {
    std::string out;
    for (char16_t u : s) out += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return out;
  };
  put("stream", "mixed", std::string(1, '\x00') + "\xFF\xFE" + utf16(u"42,-7,3.25,x,漢字,1e308,"));
  put("stream", "split", std::string(1, '\x07') + "\xFF\xFE" + utf16(u"a b\tc,9223372036854775807"));

  // Numbers: eight bytes of value, then UTF-16 text used as number and as format.
  const std::string value("\x15\xCD\x5B\x07\x00\x00\x00\x00", 8);
  for (const char16_t* t : {u"  -12.5e3", u"%08d", u"%.3f", u"%x", u"9223372036854775808"}) {
    put("numbers", "n" + std::to_string(std::char_traits<char16_t>::length(t)) + "_" +
                       std::to_string(t[1]), value + utf16(t));
  }

  // Replay scripts.
  put("replay_script", "walk", "seed 42\n10\n1 z\n30 right x\n2 left up\n");
  put("replay_script", "long", "# long runs\nseed 7\n100000 left\n5\n");
  return 0;
}
