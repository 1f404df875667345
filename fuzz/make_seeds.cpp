// Writes the seed corpora under fuzz/corpus/ with the project's own writers:
//   fuzz_make_seeds CORPUS_DIR
// The built-in effects and the generated textures are copied in by scripts/fuzz_seeds.sh.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pack_writer.h"
#include "quarlo_build/settings.h"
#include "savedata/envelope.h"
#include "support/mesh_file.h"
#include "support/support.h"

namespace fs = std::filesystem;
using namespace quarlo;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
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

  // Meshes: a plain square and a skinned triangle.
  test::MeshFile plain;
  plain.elements = {test::Square(1)};
  put("mesh", "square", plain.Bytes());
  put("mesh", "skinned", test::SkinnedMesh(2, {test::Triangle()}).Bytes());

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
