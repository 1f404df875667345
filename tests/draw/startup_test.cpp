// Starting the graphics: the display-mode choice, the effect files, what a failed start
// leaves for Free, and the render-state exports' checks.
#include <cmath>
#include <filesystem>
#include <limits>

#include "draw_fixture.h"
#include "misc/fp_mode.h"
#include "support/fake_displays.h"

namespace quarlo::test {
namespace {

using platform::gpu::DisplayMode;
using platform::gpu::Format;

DisplayMode Mode(uint32_t w, uint32_t h, uint32_t refresh = 60) {
  // Only the width, height and refresh rate change between the modes the tests build.
  return {w, h, refresh, 1, Format::Rgba8, 0, 0};
}

using HeadlessModes = ScopedFakeDisplays;

TEST(DisplayMode, TheModeNearest16To9WinsAndATieGoesToTheWider) {
  struct Case {
    const char* what;
    std::vector<DisplayMode> modes;
    int64_t chosen;
  };
  // For example, 1024/768 ≈ 1.333 lies nearer 16:9 ≈ 1.778 than 1280/1024 = 1.25 does, and
  // 1366/768 ≈ 1.7786 lies nearer than 1360/768 ≈ 1.7708; modes with a zero side are never chosen,
  // and -1 means none was usable.
  const Case cases[] = {
      {"all 16:9", {Mode(1920, 1080), Mode(1280, 720), Mode(1600, 900)}, 0},
      {"4:3 beats 5:4", {Mode(1280, 1024), Mode(1024, 768)}, 1},
      {"nearer ratio", {Mode(1360, 768), Mode(1366, 768)}, 1},
      {"refresh rates: the first listed", {Mode(1920, 1080, 59), Mode(1920, 1080, 60)}, 0},
      {"a wider tie later", {Mode(1280, 720), Mode(1920, 1080)}, 1},
      {"none", {}, -1},
      {"only 0 by 0 (the offscreen driver's)", {Mode(0, 0)}, -1},
      {"0 by 0 among others", {Mode(0, 0), Mode(800, 600)}, 1},
      {"0 high", {Mode(800, 0)}, -1},
      {"0 wide", {Mode(0, 600)}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseDisplayMode(c.modes.data(), static_cast<uint32_t>(c.modes.size())), c.chosen);
  }
}

TEST(InitDraw, TakesTheChosenModeAndScale) {
  // Of these two modes, 1024 by 768 is nearer 16:9, so it is the one the checks below expect.
  HeadlessModes modes({Mode(1024, 768), Mode(1280, 1024)});
  Runtime rt;
  EXPECT_EQ(Gfx().screenW, 1024);
  EXPECT_EQ(Gfx().screenH, 768);
  // The scale divides the screen by 1600 by 900: 1024/1600 = 0.64 and 768/900 ≈ 0.853.
  EXPECT_EQ(Gfx().scaleX, 1024 / 1600.0);
  EXPECT_EQ(Gfx().scaleY, 768 / 900.0);
  EXPECT_TRUE(Gfx().sampleCount == 1 || Gfx().sampleCount == 2 || Gfx().sampleCount == 4);
  EXPECT_EQ(Gfx().curBlend, BlendKind::Alpha);
  EXPECT_EQ(Gfx().curZBuf, ZBufKind::Off);
  EXPECT_EQ(Gfx().viewportX, -1.0);
  Frame f = Present();
  EXPECT_EQ(f.width, 1024u);
  EXPECT_EQ(f.height, 768u);
}

// A software rasterizer is spared multisampling; run the way a GPU is run, it offers four.
TEST(InitDraw, ASoftwareRasterizerTakesOneSampleUnlessRunAsAGpu) {
  struct Restore {
    // The destructor restores the capabilities even when GTEST_SKIP or a failed assertion leaves
    // the loop early.
    ~Restore() { UseWantedCapabilities(); }
  } restore;
  // On the second pass this default-constructed set is handed to OverrideCapabilities, and the
  // checks below expect multisampling and native block textures with it.
  const platform::gpu::Capabilities asOnAGpu{};
  for (bool shortcuts : {true, false}) {
    SCOPED_TRACE(shortcuts);
    platform::gpu::OverrideCapabilities(shortcuts ? nullptr : &asOnAGpu);
    Runtime rt;
    const platform::gpu::Capabilities& caps = Gfx().device->Caps();
    // The shortcut pass only means something on a rasterizer that offers no multisampling.
    if (shortcuts && caps.multisampling) GTEST_SKIP() << "not a software rasterizer";
    EXPECT_EQ(caps.multisampling, !shortcuts);
    EXPECT_EQ(caps.nativeBlockTextures, !shortcuts);
    EXPECT_EQ(Gfx().sampleCount, shortcuts ? 1u : 4u);
    EXPECT_EQ(Gfx().sampleQuality, 0u);
  }
}

TEST(InitDraw, NoUsableModeFailsTheStart) {
  for (const auto& list : {std::vector<DisplayMode>{}, std::vector<DisplayMode>{Mode(0, 0)}}) {
    HeadlessModes modes(list);
    // With init off, the start happens inside Catch, where its failure can be observed.
    Runtime rt(Runtime::Options{.init = false});
    auto raised = Catch([&] { rt.Init(); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, ErrCode::InitFail);
    EXPECT_EQ(raised->text, u"グラフィックスデバイスの初期化に失敗しました。");
    // Free must still work after a failed start and leave no device behind.
    rt.Free();
    EXPECT_EQ(Gfx().device, nullptr);
  }
}

// The name keeps four digits only for single-digit indices, which holds for the four effects used
// here.
std::string EffectName(int i) { return "Tavu/000" + std::to_string(i) + ".lmd"; }

// A debug-mode program folder holding the built-in effects but one, replaced by bytes
// (none when null).
void PutEffects(Runtime& rt, int replaced, const std::string* bytes) {
  std::filesystem::create_directories(rt / "Data/Tavu");
  const auto effects = BuiltInEffects();
  for (int i = 0; i < 4; ++i) {
    if (i != replaced) {
      WriteFile(rt / ("Data/" + EffectName(i)), effects[static_cast<size_t>(i)].bytes);
    } else if (bytes) {
      WriteFile(rt / ("Data/" + EffectName(i)), *bytes);
    }
  }
}

TEST(InitDraw, AMissingEffectFailsWithItsNameAndFreeReleasesWhatWasMade) {
  for (int missing = 0; missing < 4; ++missing) {
    SCOPED_TRACE(missing);
    Runtime rt(Runtime::Options{.init = false, .effects = false});
    PutEffects(rt, missing, nullptr);
    auto raised = Catch([&] { rt.Init(); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, ErrCode::NoFile);
    const std::string name = EffectName(missing);
    EXPECT_EQ(raised->text, std::u16string(name.begin(), name.end()));
    EXPECT_NE(Gfx().device, nullptr);
    rt.Free();
    EXPECT_EQ(Gfx().device, nullptr);
    EXPECT_EQ(ReadFile(rt / "Dbg.txt").find("メモリリークを検出"), std::string::npos);
  }
}

TEST(InitDraw, AMissingEffectInThePackFailsTheReleaseStart) {
  Runtime rt(Runtime::Options{.release = true, .init = false});
  std::filesystem::create_directories(rt / "Data");
  auto effects = BuiltInEffects();
  // Dropping the third effect from the pack makes the release-mode start miss that file.
  effects.erase(effects.begin() + 2);
  WriteFile(rt / "Data/Res.lmd", pack::WritePack(0x1234, effects));
  EXPECT_RAISES(ErrCode::NoFile, rt.Init());
  rt.Free();
}

TEST(InitDraw, ABrokenEffectFailsTheStart) {
  const std::string rect = BuiltInEffects()[0].bytes;
  auto edit = [&](const std::string& from, const std::string& to) {
    std::string s = rect;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    int effect;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", 0, ""},
      {"not an effect", 0, "DXBC not ours"},
      {"cut short", 0, rect.substr(0, rect.size() - 5)},
      {"no end", 0, rect.substr(0, rect.size() - 4)},
      {"bytes after the end", 0, rect + "x"},
      {"a source that does not compile", 0, edit("fragColour = fill;", "fragColour = fill")},
      {"a layout that does not match", 0, edit("input POSITION 0 4", "input COLOR 0 4")},
      {"a pass too few", 1, [] {
         std::string tex = BuiltInEffects()[1].bytes;
         // Cutting at the last "pass\n" and appending "end\n" closes the effect one pass early.
         return tex.substr(0, tex.rfind("pass\n")) + "end\n";
       }()},
      {"no technique", 3, "quarlo effect 1\nvariable vector filterColour\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime rt(Runtime::Options{.init = false, .effects = false});
    PutEffects(rt, c.effect, &c.bytes);
    auto raised = Catch([&] { rt.Init(); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->code, ErrCode::InitFail);
    EXPECT_EQ(raised->text, u"グラフィックスデバイスの初期化に失敗しました。");
    rt.Free();
  }
}

TEST(InitDraw, ASourceThatFailsWritesTheCompilersLogToTheDebugLog) {
  // The rect effect with another fragment source, its length written before it.
  auto withFragment = [](const std::string& source) {
    std::string rect = BuiltInEffects()[0].bytes;
    size_t at = rect.find("fragment ");
    size_t start = rect.find('\n', at) + 1;
    // For example, with "fragment 42\n" at offset 0, start is 12, and substr(9, 2) reads "42", the
    // length of the source that follows.
    size_t length = std::stoul(rect.substr(at + 9, start - at - 10));
    // The old source is skipped by its length, so the rest of the effect follows the new source
    // unchanged.
    return rect.substr(0, at) + "fragment " + std::to_string(source.size()) + "\n" + source +
           rect.substr(start + length);
  };
  const std::string head = "#version 330 core\nuniform vec4 colour;\nout vec4 fragColour;\n";
  // The compiler's and the linker's logs name what went wrong.
  const std::pair<std::string, std::string> cases[] = {
      {"undeclaredName", withFragment(head + "void main() { fragColour = undeclaredName; }\n")},
      {"main", withFragment(head + "void notMain() { fragColour = colour; }\n")},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Runtime rt(Runtime::Options{.init = false, .effects = false});
    PutEffects(rt, 0, &bytes);
    EXPECT_RAISES(ErrCode::InitFail, rt.Init());
    rt.Free();
    const std::string log = ReadFile(rt / "Dbg.txt");
    EXPECT_NE(log.find(name), std::string::npos) << log;
  }
}

TEST(RenderStates, KindsOutsideTheirTablesAreRefused) {
  Runtime rt;
  // The accepted kinds run from 0 to 2 for the depth buffer, 0 to 4 for the blend and 0 to 1 for
  // the filter.
  EXPECT_RAISES(ErrCode::BadArg, SetZBuf(3));
  EXPECT_RAISES(ErrCode::BadArg, SetZBuf(-1));
  EXPECT_RAISES(ErrCode::BadArg, SetBlend(5));
  EXPECT_RAISES(ErrCode::BadArg, SetBlend(-1));
  EXPECT_RAISES(ErrCode::BadArg, SetFilter(2, 0, 0, 0, 0));
  EXPECT_RAISES(ErrCode::BadArg, SetFilter(-1, 0, 0, 0, 0));
  // The refused calls must have left every state at its start value.
  EXPECT_EQ(Gfx().curZBuf, ZBufKind::Off);
  EXPECT_EQ(Gfx().curBlend, BlendKind::Alpha);
  EXPECT_EQ(Gfx().filterKind, 0);
}

TEST(RenderStates, SettingsSurviveTheFrameStep) {
  ScopedFakeClock clock;
  Runtime rt;
  SetBlend(BlendKind::Add);
  SetZBuf(ZBufKind::Write);
  SetViewport(10, 20, 300, 400);
  SetFilter(1, 2, -1, 0.5, 7);  // handed on unclamped
  // One frame step runs here, and the settings must be unchanged after it.
  Act();
  EXPECT_EQ(Gfx().curBlend, BlendKind::Add);
  EXPECT_EQ(Gfx().curZBuf, ZBufKind::Write);
  EXPECT_EQ(Gfx().viewportX, 10.0);
  EXPECT_EQ(Gfx().viewportW, 300.0);
  EXPECT_EQ(Gfx().filterKind, 1);
  EXPECT_EQ(Gfx().filterColor[0], 2.0f);
  EXPECT_EQ(Gfx().filterColor[1], -1.0f);
  EXPECT_EQ(Gfx().filterColor[3], 7.0f);
}

TEST(RenderStates, HugeViewportValuesDoNotTrapUnderTheProgramsMode) {
  GameFpScope fp;
  Runtime rt;
  SetViewport(1e300, -1e300, 1e300, -5);
  SetViewport(std::numeric_limits<double>::quiet_NaN(), 0, std::numeric_limits<double>::infinity(), 1);
  // After the huge, NaN and infinite viewports, the reset gives back a viewport in which the rect
  // covers pixel (5, 5).
  ResetViewport();
  DrawRect(0, 0, 10, 10, 1, 1, 1, 1);
  EXPECT_EQ(Present().At(5, 5), White());
}

}  // namespace
}  // namespace quarlo::test
