// A recording stand-in for the runtime's entry table: the toolkit's and the game's calls
// are recorded with their arguments, memory comes from malloc with a count of live blocks,
// the pad returns scripted hold counts, Rnd scripted values, textures are small fake
// objects, save data lives in a map, and Act can end the run with 500 like a closed window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "quarlo/abi.h"

namespace varno::test {

// One drawing call: its name, the texture (null for DrawRect) and the numbers in order.
struct DrawCall {
  std::string name;
  const quarlo::Tex* tex = nullptr;
  std::vector<double> args;
  std::u16string texName;  // kept: the texture may be gone before the call is looked at
};

struct FakeEngine {
  std::set<void*> blocks;                           // live blocks of AllocMem
  std::vector<DrawCall> draws;                      // DrawTex, DrawTexRot, DrawRect
  std::map<int64_t, int64_t> pad;                   // button -> hold count of pad 0
  std::vector<std::pair<int64_t, int64_t>> padReads;  // (pad, button) of every Pad call
  std::vector<std::u16string> loaded;               // names given to LoadTex
  std::set<std::u16string> missing;                 // names LoadTex raises 3005 for
  std::vector<const quarlo::TypeInfo*> texTypes;    // type given to each LoadTex
  int64_t texReleased = 0;                          // destructor operations of textures run

  std::deque<int64_t> rnd;                          // values Rnd returns in turn; min when empty
  std::vector<std::pair<int64_t, int64_t>> rndCalls;  // (min, max) of every Rnd call
  std::map<std::u16string, std::vector<uint8_t>> saves;  // save entries by name
  std::vector<std::u16string> saveLoads;            // names given to LoadSaveData
  int64_t saveLoadError = 0;                        // nonzero: LoadSaveData raises this code
  // (name, payload) of every SaveSaveData call.
  std::vector<std::pair<std::u16string, std::vector<uint8_t>>> saveCalls;
  int64_t acts = 0;                                 // Act calls so far
  int64_t quitAfterActs = 0;                        // nonzero: that Act raises 500
  std::function<void()> onAct;                      // run by every Act before the 500 test
};

extern FakeEngine fake;

// The texture that LoadTex returned for the n-th load.
const quarlo::Tex* LoadedTex(size_t n);
// The name a fake texture was loaded from.
std::u16string TexName(const quarlo::Tex* tex);
// The text of a string in the shared layout.
std::u16string Units(const quarlo::Str* s);

// Puts the stand-in into every cell the toolkit uses (the others stay empty), and runs the
// test under the game's floating-point mode; checks on tear-down that no block is left.
class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  unsigned savedMxcsr_ = 0;
};

}  // namespace varno::test
