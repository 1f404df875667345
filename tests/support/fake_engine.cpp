/*
 * Stands in for the engine's function table in the toolkit tests: SetUp fills engine with
 * functions that log calls into the global fake and answer from what the test scripted there, such
 * as pad buttons, random values, saves, missing textures and a point to quit. Memory goes through
 * AllocMem and FreeMem, which keep every live block in fake.blocks so TearDown can report and free
 * what was left. Textures are FakeTex blocks that keep their name, listed in load order in
 * loadedTex for LoadedTex and TexName. SetUp also saves the caller's MXCSR and switches to the
 * game's mode, and TearDown restores it, so each test runs between the two.
 */
#include "support/fake_engine.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "quarlo/error.h"
#include "toolkit/engine.h"

namespace varno::test {

// Reset to a default FakeEngine in each SetUp, so scripts and logs never carry between tests.
FakeEngine fake;

namespace {

constexpr unsigned kGameMxcsr = 0x7F00;  // rounding toward zero, invalid operations trapped

// A texture as the runtime makes it: the header, then what the test wants to know.
struct FakeTex {
  quarlo::ObjectHeader header;
  std::u16string* name;
};
std::vector<const quarlo::Tex*> loadedTex;

// A zero size still gets one byte, so the block has an address of its own to track; the name is
// ignored.
void* AllocMem(uint64_t size, const char16_t*) {
  void* p = std::malloc(size ? size : 1);
  fake.blocks.insert(p);
  return p;
}

void FreeMem(void* p) {
  EXPECT_EQ(fake.blocks.erase(p), 1u) << "freed a block that is not live";
  std::free(p);
}

// Frees only the name; the FakeTex block itself stays for FreeMem.
void ReleaseTex(void* self) {
  auto* t = static_cast<FakeTex*>(self);
  delete t->name;
  ++fake.texReleased;
}

quarlo::Tex* LoadTex(const quarlo::TypeInfo* type, quarlo::Str* name) {
  const std::u16string n = Units(name);
  fake.loaded.push_back(n);
  // The name is logged before the missing check, so a failed load still shows in fake.loaded.
  if (fake.missing.contains(n)) throw quarlo::Error{quarlo::ErrCode::NoFile, nullptr, 1};
  auto* t = static_cast<FakeTex*>(AllocMem(sizeof(FakeTex), nullptr));
  // Zeroing leaves every header field other than type and dtor at 0.
  std::memset(t, 0, sizeof(FakeTex));
  t->header.type = type;
  t->header.dtor = ReleaseTex;
  t->name = new std::u16string(n);
  fake.texTypes.push_back(type);
  auto* tex = reinterpret_cast<quarlo::Tex*>(t);
  loadedTex.push_back(tex);
  return tex;
}

void DrawTex(quarlo::Tex* tex, double srcX, double srcY, double srcW, double srcH, double dstX,
             double dstY, double dstW, double dstH, double r, double g, double b, double a) {
  fake.draws.push_back({"DrawTex", tex, {srcX, srcY, srcW, srcH, dstX, dstY, dstW, dstH, r, g, b, a},
                        tex ? TexName(tex) : u""});
}

void DrawTexRot(quarlo::Tex* tex, double srcX, double srcY, double srcW, double srcH,
                double dstX, double dstY, double dstW, double dstH, double centerX,
                double centerY, double angle, double r, double g, double b, double a) {
  fake.draws.push_back({"DrawTexRot", tex,
                        {srcX, srcY, srcW, srcH, dstX, dstY, dstW, dstH, centerX, centerY,
                         angle, r, g, b, a},
                        tex ? TexName(tex) : u""});
}

void DrawRect(double x, double y, double w, double h, double r, double g, double b, double a) {
  fake.draws.push_back({"DrawRect", nullptr, {x, y, w, h, r, g, b, a}, {}});
}

// Every read is logged; only pad 0 answers, and an unscripted button reads 0.
int64_t Pad(int64_t pad, int64_t button) {
  fake.padReads.emplace_back(pad, button);
  if (pad != 0) return 0;
  auto it = fake.pad.find(button);
  return it == fake.pad.end() ? 0 : it->second;
}

double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Pow(double x, double y) { return std::pow(x, y); }
// atan2 gives (-π, π]; adding 2π to negatives maps into [0, 2π), so (0, -1) gives 3π/2.
double InvRot(double x, double y) {
  double t = std::atan2(y, x);
  if (t < 0) t += 2 * std::numbers::pi;
  return t;
}

// Scripted values are used front first and, with none left, the result is min; a scripted value
// outside the range is flagged but still returned.
int64_t Rnd(int64_t min, int64_t max) {
  fake.rndCalls.emplace_back(min, max);
  if (fake.rnd.empty()) return min;
  const int64_t v = fake.rnd.front();
  fake.rnd.pop_front();
  EXPECT_TRUE(v >= min && v <= max) << v << " scripted outside " << min << ".." << max;
  return v;
}

double Mod(double x, double y) { return std::fmod(x, y); }
double Hypot(double x, double y) { return std::hypot(x, y); }

quarlo::Str* NewText(const std::u16string& text, int64_t count) {
  auto* s = static_cast<quarlo::Str*>(AllocMem(quarlo::StrBytes(static_cast<int64_t>(text.size())), nullptr));
  s->count = count;
  s->len = static_cast<int64_t>(text.size());
  // Copies len units and the terminating zero of c_str().
  std::memcpy(quarlo::StrUnits(s), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return s;
}

// Only the plain decimal kind; number texts come with the caller's reference.
quarlo::Str* IToS(int64_t value, int64_t kind) {
  EXPECT_EQ(kind, 0);
  const std::string digits = std::to_string(value);
  return NewText(std::u16string(digits.begin(), digits.end()), 1);
}

quarlo::Array* LoadSaveData(quarlo::Str* name) {
  const std::u16string n = Units(name);
  fake.saveLoads.push_back(n);
  if (fake.saveLoadError != 0) {
    // A scripted error code is raised, with a fresh text of count 0, before any lookup.
    throw quarlo::Error{fake.saveLoadError, NewText(u"damaged", 0), 1};
  }
  auto it = fake.saves.find(n);
  // A name never saved reads as null, not as an empty array.
  if (it == fake.saves.end()) return nullptr;
  auto* a = static_cast<quarlo::Array*>(AllocMem(sizeof(quarlo::Array) + it->second.size(), nullptr));
  a->count = 0;
  a->len = static_cast<int64_t>(it->second.size());
  if (!it->second.empty()) std::memcpy(quarlo::ArrayItems<uint8_t>(a), it->second.data(), it->second.size());
  return a;
}

void SaveSaveData(quarlo::Str* name, quarlo::Array* bytes) {
  const uint8_t* p = quarlo::ArrayItems<uint8_t>(bytes);
  std::vector<uint8_t> payload(p, p + bytes->len);
  fake.saveCalls.emplace_back(Units(name), payload);
  // Stored under the name, so a later LoadSaveData in the same test reads these bytes back.
  fake.saves[Units(name)] = payload;
}

void Act() {
  ++fake.acts;
  if (fake.onAct) fake.onAct();
  // The hook runs even on the act that quits; 0 means never quit, and 3 makes the third Act throw
  // Quit.
  if (fake.quitAfterActs != 0 && fake.acts >= fake.quitAfterActs) {
    throw quarlo::Error{quarlo::ErrCode::Quit, nullptr, 1};
  }
}

}  // namespace

std::u16string Units(const quarlo::Str* s) {
  return std::u16string(quarlo::StrUnits(s), static_cast<size_t>(s->len));
}

// Null for an index past the textures loaded so far.
const quarlo::Tex* LoadedTex(size_t n) { return n < loadedTex.size() ? loadedTex[n] : nullptr; }

// Only for textures made by this LoadTex; any Tex is read as a FakeTex.
std::u16string TexName(const quarlo::Tex* tex) {
  return *reinterpret_cast<const FakeTex*>(tex)->name;
}

void ToolkitTest::SetUp() {
  fake = FakeEngine{};
  loadedTex.clear();
  engine = EngineTable{};
  errorCell = 0;
  engine.AllocMem = AllocMem;
  engine.FreeMem = FreeMem;
  engine.LoadTex = LoadTex;
  engine.DrawTex = DrawTex;
  engine.DrawTexRot = DrawTexRot;
  engine.DrawRect = DrawRect;
  engine.Pad = Pad;
  engine.Cos = Cos;
  engine.Sin = Sin;
  engine.Sqrt = Sqrt;
  engine.Pow = Pow;
  engine.InvRot = InvRot;
  engine.Rnd = Rnd;
  engine.Mod = Mod;
  engine.Hypot = Hypot;
  engine.IToS = IToS;
  engine.LoadSaveData = LoadSaveData;
  engine.SaveSaveData = SaveSaveData;
  engine.Act = Act;
  // The caller's mode is saved before the game's is set, so TearDown can restore it.
  savedMxcsr_ = _mm_getcsr();
  _mm_setcsr(kGameMxcsr);
}

void ToolkitTest::TearDown() {
  // Restored first, so the checks below run in the caller's mode.
  _mm_setcsr(savedMxcsr_);
  EXPECT_EQ(fake.blocks.size(), 0u) << "blocks left alive";
  // Blocks still alive are freed after being reported, so they do not leak past the test.
  for (void* p : fake.blocks) std::free(p);
  fake.blocks.clear();
  engine = EngineTable{};
  errorCell = 0;
}

}  // namespace varno::test
