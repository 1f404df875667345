// How many 64 by 64 sprites one frame can take at 60 frames per second: DrawTex through the
// runtime's graphics device against the same scene drawn by SDL2's own 2D renderer, in the
// same run on the same display, reported with their ratio.
//   SDL_VIDEODRIVER=offscreen build/bench/bench_sprites     (or under a display)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include "bench_support.h"
#include "pack_writer.h"
#include "quarlo/exports_decl.h"

namespace {

constexpr int64_t kKey = 0x1234;
constexpr int kSide = 64;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kFrames = 20;
constexpr int kRounds = 3;

// A soft-edged ring: colour and alpha vary across the sprite, so blending has work to do.
std::vector<uint8_t> SpritePixels() {
  std::vector<uint8_t> rgba(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double dx = x - 31.5, dy = y - 31.5, r = std::sqrt(dx * dx + dy * dy);
      const double a = std::clamp(1.0 - std::fabs(r - 20.0) / 12.0, 0.0, 1.0);
      uint8_t* p = &rgba[(y * kSide + x) * 4];
      p[0] = static_cast<uint8_t>(255 * x / kSide);
      p[1] = static_cast<uint8_t>(255 * y / kSide);
      p[2] = 200;
      p[3] = static_cast<uint8_t>(255 * a);
    }
  }
  return rgba;
}

std::string SpriteDds(const std::vector<uint8_t>& rgba) {
  std::string dds(128, '\0');
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dds[at + i] = static_cast<char>(v >> (8 * i));
  };
  dds.replace(0, 4, "DDS ");
  put(4, 124);
  put(12, kSide);
  put(16, kSide);
  put(76, 32);
  put(80, 4);
  dds.replace(84, 4, "DXT5");
  for (int by = 0; by < kSide / 4; ++by) {
    for (int bx = 0; bx < kSide / 4; ++bx) {
      unsigned char block[64], out[16];
      for (int y = 0; y < 4; ++y) {
        std::copy_n(&rgba[((by * 4 + y) * kSide + bx * 4) * 4], 16, &block[y * 16]);
      }
      stb_compress_dxt_block(out, block, 1, STB_DXT_HIGHQUAL);
      dds.append(reinterpret_cast<char*>(out), 16);
    }
  }
  return dds;
}

// Sprite positions spread over the logical screen, the same for both renderers.
struct Place {
  float x, y;
};
std::vector<Place> Places(int n) {
  std::vector<Place> places(static_cast<size_t>(n));
  uint32_t s = 2463534242u;
  for (Place& p : places) {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    p.x = static_cast<float>(s % (1600 - kSide));
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    p.y = static_cast<float>(s % (900 - kSide));
  }
  return places;
}

// Processor time of the whole process (every rasterizer thread counted), in milliseconds.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Processor time a sprite adds to a frame, from frames of 0 and of kCpuSprites sprites:
// steadier than the wall clock on a busy machine.
constexpr int kCpuSprites = 1024;
double CpuUsPerSprite(const std::function<void(int)>& frame) {
  auto perFrame = [&](int n) {
    for (int i = 0; i < 3; ++i) frame(n);
    const double c0 = ProcessCpuMs();
    for (int i = 0; i < kFrames * 2; ++i) frame(n);
    return (ProcessCpuMs() - c0) / (kFrames * 2);
  };
  const double empty = perFrame(0);
  return (perFrame(kCpuSprites) - empty) * 1e3 / kCpuSprites;
}

// The median frame: a frame the machine's other work held up does not decide a probe.
double MsPerFrame(const std::function<void(int)>& frame, int n) {
  for (int i = 0; i < 3; ++i) frame(n);
  std::vector<double> ms;
  for (int i = 0; i < kFrames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    frame(n);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::nth_element(ms.begin(), ms.begin() + kFrames / 2, ms.end());
  return ms[kFrames / 2];
}

// The most sprites whose frames still take no more than a 60th of a second; the time of
// an empty frame goes to emptyMs.
int MaxSprites(const std::function<void(int)>& frame, double& emptyMs) {
  emptyMs = MsPerFrame(frame, 0);
  int low = 0, high = 256;
  while (MsPerFrame(frame, high) <= kFrameMs) {
    low = high;
    high *= 2;
    if (high > (1 << 22)) return low;
  }
  while (high - low > std::max(16, low / 50)) {
    const int mid = (low + high) / 2;
    (MsPerFrame(frame, mid) <= kFrameMs ? low : high) = mid;
  }
  return low;
}

int RuntimeSprites(const std::string& dir, const std::vector<Place>& places, double& emptyMs,
                   double& cpuUs) {
  quarlo::bench::StartedRuntime runtime(dir, kKey);
  quarlo::Str* name = quarlo::bench::MakeName(u"sprite.lmtex");
  quarlo::Tex* tex = LoadTex(nullptr, name);
  // A frame as the game draws one and as SDL2's below: cleared, drawn, presented. In the
  // game the clear goes to the rasterizer with the frame's drawing (Act clears after the
  // present, and nothing makes the device start work before the next Flip); glFinish makes
  // the frame's time include all the drawing the device queued.
  const auto frame = [&](int n) {
    Clear();
    for (int i = 0; i < n; ++i) {
      const Place& p = places[static_cast<size_t>(i) % places.size()];
      DrawTex(tex, 0, 0, kSide, kSide, p.x, p.y, kSide, kSide, 1, 1, 1, 1);
    }
    Flip();
    glFinish();
  };
  const int result = MaxSprites(frame, emptyMs);
  cpuUs = CpuUsPerSprite(frame);
  reinterpret_cast<quarlo::ObjectHeader*>(tex)->dtor(tex);
  FreeMem(tex);
  FreeMem(name);
  return result;
}

int SdlSprites(const std::vector<uint8_t>& rgba, const std::vector<Place>& places,
               std::string& which, double& emptyMs, double& cpuUs) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return -1;
  // Filtered like the sprite effect samples, so both draw the same scene the same way.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 1600, 900, SDL_WINDOW_HIDDEN);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r && w) r = SDL_CreateRenderer(w, -1, 0);
  if (!r) {
    SDL_Quit();
    return -1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  which = info.name ? info.name : "?";
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
  SDL_UpdateTexture(t, nullptr, rgba.data(), kSide * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_RenderSetLogicalSize(r, 1600, 900);
  // Reading one pixel back waits for the frame, as glFinish does on the other side.
  const auto frame = [&](int n) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (int i = 0; i < n; ++i) {
      const Place& p = places[static_cast<size_t>(i) % places.size()];
      const SDL_FRect dst{p.x, p.y, kSide, kSide};
      SDL_RenderCopyF(r, t, nullptr, &dst);
    }
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
    SDL_RenderPresent(r);
  };
  const int result = MaxSprites(frame, emptyMs);
  cpuUs = CpuUsPerSprite(frame);
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return result;
}

}  // namespace

int main() {
  char dirTemplate[] = "/tmp/quarlo-bench-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  std::filesystem::create_directories(dir + "/Data");
  const std::vector<uint8_t> rgba = SpritePixels();
  auto resources = quarlo::bench::BuiltInEffects();
  resources.push_back({u"sprite.lmtex", SpriteDds(rgba)});
  std::ofstream(dir + "/Data/Res.lmd", std::ios::binary) << quarlo::pack::WritePack(kKey, resources);

  // Rounds of both, one after the other, so that a change in the machine's load falls on
  // both; each figure is the median of its rounds.
  const std::vector<Place> places = Places(4096);
  struct Result {
    int sprites = 0;
    double emptyMs = 0, cpuUs = 0;
  };
  std::vector<Result> oursRounds, sdlRounds;
  std::string which;
  for (int round = 0; round < kRounds; ++round) {
    Result o, s;
    o.sprites = RuntimeSprites(dir, places, o.emptyMs, o.cpuUs);
    s.sprites = SdlSprites(rgba, places, which, s.emptyMs, s.cpuUs);
    oursRounds.push_back(o);
    sdlRounds.push_back(s);
  }
  std::filesystem::remove_all(dir);
  auto median = [](const std::vector<Result>& rounds, auto field) {
    std::vector<double> v;
    for (const Result& r : rounds) v.push_back(static_cast<double>(r.*field));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const int ours = static_cast<int>(median(oursRounds, &Result::sprites));
  const int sdl = static_cast<int>(median(sdlRounds, &Result::sprites));
  const double oursEmpty = median(oursRounds, &Result::emptyMs), sdlEmpty = median(sdlRounds, &Result::emptyMs);
  const double oursCpu = median(oursRounds, &Result::cpuUs), sdlCpu = median(sdlRounds, &Result::cpuUs);

  std::printf("64x64 sprites per frame at 60 fps (1600x900, video driver %s; medians of %d rounds):\n",
              std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "default", kRounds);
  std::printf("  DrawTex (graphics device): %d (empty frame %.2f ms; %.1f us of processor a sprite)\n",
              ours, oursEmpty, oursCpu);
  if (sdl < 0) {
    std::printf("  SDL2 renderer: not available\n");
    return 0;
  }
  std::printf("  SDL2 renderer (%s): %d (empty frame %.2f ms; %.1f us of processor a sprite)\n",
              which.c_str(), sdl, sdlEmpty, sdlCpu);
  std::printf("  DrawTex / SDL2 = %.2f; processor a sprite, SDL2 / DrawTex = %.2f\n",
              sdl > 0 ? static_cast<double>(ours) / sdl : 0.0, oursCpu > 0 ? sdlCpu / oursCpu : 0.0);
  std::printf("  rounds, DrawTex / SDL2:");
  for (int round = 0; round < kRounds; ++round) {
    const int o = oursRounds[static_cast<size_t>(round)].sprites, q = sdlRounds[static_cast<size_t>(round)].sprites;
    std::printf(" %.2f", q > 0 ? static_cast<double>(o) / q : 0.0);
  }
  std::printf("\n");
  return 0;
}
