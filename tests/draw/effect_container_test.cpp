// The effect container's reader on its own: what it gives a device, and each fault it
// names (the device's log shows these texts when a start fails).
#include <gtest/gtest.h>

#include <string>

#include "platform/effect_container.h"

namespace quarlo::platform {
namespace {

// The well-formed container every fault case edits: a header, three variables, and one technique
// whose single pass has two inputs and two source blocks. A block's count gives the bytes after
// its line, and one more line end closes it, so "vertex 3" takes "v\n\n" and "fragment 0" takes
// nothing.
const std::string kGood =
    "quarlo effect 1\n"
    "variable vectors corners 3\n"
    "variable texture picture linear clamp\n"
    "variable matrix world\n"
    "technique\n"
    "pass\n"
    "input POSITION 0 4 position\n"
    "input TEXCOORD 1 2 uv\n"
    "vertex 3\nv\n\n\n"
    "fragment 0\n\n"
    "end\n";

// Replaces the first occurrence of from in a copy of kGood. The expectation streams from, so a
// case whose edit text is absent names it.
std::string Edit(const std::string& from, const std::string& to) {
  std::string s = kGood;
  const size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return s.replace(at, from.size(), to);
}

// Concatenates n copies of a line, used to bring the texture and input counts to their limits and
// one past them.
std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

TEST(EffectContainer, ReadsVariablesAndPassesWithSourcesInsideTheBytes) {
  EffectDesc desc;
  std::string error;
  ASSERT_TRUE(ReadEffectContainer(kGood.data(), kGood.size(), desc, error)) << error;
  ASSERT_EQ(desc.variables.size(), 3u);
  EXPECT_EQ(desc.variables[0].kind, EffectVariableDesc::Vectors);
  EXPECT_EQ(desc.variables[0].name, "corners");
  EXPECT_EQ(desc.variables[0].count, 3u);
  EXPECT_EQ(desc.variables[1].kind, EffectVariableDesc::Texture);
  // The texture line's filter and address words become these flags: "linear" sets linear, and
  // "clamp" leaves wrap false.
  EXPECT_TRUE(desc.variables[1].linear);
  EXPECT_FALSE(desc.variables[1].wrap);
  EXPECT_EQ(desc.variables[2].kind, EffectVariableDesc::Matrix);
  ASSERT_EQ(desc.techniques.size(), 1u);
  ASSERT_EQ(desc.techniques[0].size(), 1u);
  const EffectPassDesc& pass = desc.techniques[0][0];
  ASSERT_EQ(pass.inputs.size(), 2u);
  EXPECT_EQ(pass.inputs[1].semantic, "TEXCOORD");
  EXPECT_EQ(pass.inputs[1].index, 1u);
  EXPECT_EQ(pass.inputs[1].components, 2u);
  EXPECT_EQ(pass.inputs[1].attribute, "uv");
  // A source's bytes are taken whole, line ends too, and an empty one is still a source.
  EXPECT_EQ(pass.vertex, "v\n\n");
  // The pointer comparison shows the source refers into kGood's own storage rather than a copy, so
  // the bytes that are read must outlive desc.
  EXPECT_EQ(pass.vertex.data(), kGood.data() + kGood.find("v\n\n\n"));
  EXPECT_EQ(pass.fragment, "");
}

TEST(EffectContainer, EachFaultIsNamed) {
  // Sixteen added texture variables plus kGood's own make 17, one past the limit the last test
  // accepts.
  const std::string textures = Repeat("variable texture t point wrap\n", 16);
  // Seven added inputs plus the pass's two make nine, one past the limit of eight.
  const std::string inputs = Repeat("input COLOR 0 4 c\n", 7);
  // Each pair is an input and the exact error text it must give. The header needs its own line
  // end, and bytes after "end" are a fault, as is a cut-off final line. A vectors count of 0 or 17
  // is refused, and a quoted unknown line is cut to 40 characters: "sampler " and 32 x's.
  const std::pair<std::string, std::string> cases[] = {
      {"", "not an effect"},
      {"quarlo effect 2\nend\n", "not an effect"},
      {"quarlo effect 1", "not an effect"},
      {kGood.substr(0, kGood.size() - 1), "the effect ends early"},
      {kGood + "\n", "bytes after the end"},
      {Edit("technique\n", "technique\n \n"), "empty line"},
      {Edit("pass\n", "pass\nvariable vector late\n"), "variables come before the techniques"},
      {Edit("vectors corners 3", "vectors corners 17"), "bad variable line"},
      {Edit("vectors corners 3", "vectors corners 0"), "bad variable line"},
      {Edit("vectors corners 3", "vectors corners 3x"), "bad variable line"},
      {Edit("linear clamp", "linear mirror"), "bad variable line"},
      {Edit("linear clamp", "nearest clamp"), "bad variable line"},
      {Edit("matrix world", "matrix world 4"), "bad variable line"},
      {Edit("matrix world", "matrix"), "bad variable line"},
      {Edit("technique\n", textures + "technique\n"), "too many textures"},
      {Edit("technique\npass\n", "pass\n"), "a pass outside a technique"},
      {Edit("0 4 position", "0 5 position"), "bad input line"},
      {Edit("0 4 position", "0 0 position"), "bad input line"},
      {Edit("0 4 position", "-1 4 position"), "bad input line"},
      {Edit("input TEXCOORD", inputs + "input TEXCOORD"), "bad input line"},
      {Edit("fragment 0\n", "input COLOR 0 4 c\nfragment 0\n"), "unknown line: input COLOR 0 4 c"},
      {Edit("vertex 3\n", "vertex 4\n"), "bad source block"},
      {Edit("vertex 3\n", "vertex 4294967295\n"), "bad source block"},
      {Edit("fragment 0\n\n", "fragment 9\n\n"), "bad source block"},
      {Edit("fragment 0\n\n", ""), "a pass lacks a source"},
      {Edit("fragment 0\n\n", "technique\n"), "a pass lacks a source"},
      {Edit("vertex 3\nv\n\n\n", "pass\n"), "a pass lacks a source"},
      {Edit("technique\n", "sampler " + std::string(50, 'x') + "\n"),
       "unknown line: sampler " + std::string(32, 'x')},
  };
  // SCOPED_TRACE prints the bytes of a failing case, so a mismatch shows which case it came from.
  for (const auto& [bytes, why] : cases) {
    SCOPED_TRACE(bytes);
    EffectDesc desc;
    std::string error;
    EXPECT_FALSE(ReadEffectContainer(bytes.data(), bytes.size(), desc, error));
    EXPECT_EQ(error, why);
  }
}

TEST(EffectContainer, SixteenTexturesAndEightInputsAreTheLimits) {
  // Fifteen added textures plus kGood's one make exactly 16, and 3 + 15 gives the 18 variables
  // checked below.
  const std::string bytes = Edit("technique\n", Repeat("variable texture t point wrap\n", 15) + "technique\n");
  // A replace of length 0 inserts six COLOR inputs before the TEXCOORD one, so the pass holds 2 +
  // 6 = 8.
  const std::string full = std::string(bytes).replace(
      bytes.find("input TEXCOORD"), 0, Repeat("input COLOR 0 4 c\n", 6));
  EffectDesc desc;
  std::string error;
  ASSERT_TRUE(ReadEffectContainer(full.data(), full.size(), desc, error)) << error;
  EXPECT_EQ(desc.variables.size(), 18u);
  EXPECT_EQ(desc.techniques[0][0].inputs.size(), 8u);
}

}  // namespace
}  // namespace quarlo::platform
