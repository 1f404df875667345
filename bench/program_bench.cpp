// The real program in a real window: bin/varno on a private X server (Xvfb), the intervals
// between its presented frames on the title and on the stage and the processor time of its
// process, beside SDL2's own renderer clearing and presenting empty frames of the same size
// on the same server in the same run. The presents are timed by present_probe, preloaded
// into the program.
//   build/bench/bench_program [seconds per phase, default 10]
#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "entry/xserver.h"
// clang-format off
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

using namespace xtest;
constexpr double kFrameMs = 1000.0 / 60.0;

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// User and system time of a process and all its threads, in milliseconds.
double ProcessCpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14 || i == 15) ticks += std::atof(f.c_str());
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<int64_t> ReadPresents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<int64_t> t;
  int64_t v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) t.push_back(v);
  return t;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One phase of play: the presents that fell in it and the process time it took.
void Report(const char* phase, const std::vector<int64_t>& presents, int64_t from, int64_t to,
            double cpuMs) {
  std::vector<double> gaps;
  int64_t last = -1;
  for (int64_t t : presents) {
    if (t < from || t > to) continue;
    if (last >= 0) gaps.push_back(static_cast<double>(t - last) / 1e6);
    last = t;
  }
  if (gaps.empty()) {
    std::printf("  %s: no frames presented\n", phase);
    return;
  }
  double sum = 0;
  size_t near = 0;
  for (double g : gaps) {
    sum += g;
    near += std::fabs(g - kFrameMs) <= 1.5;
  }
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  const double wall = static_cast<double>(to - from) / 1e6;
  std::printf("  %s: %zu intervals, mean %.3f ms, %.1f%% within 1.5 ms of 16.667, median %.2f, "
              "worst %.2f ms; process %.2f ms of processor a frame (%.2f cores)\n",
              phase, gaps.size(), sum / static_cast<double>(gaps.size()),
              100.0 * static_cast<double>(near) / static_cast<double>(gaps.size()),
              sorted[sorted.size() / 2], sorted.back(), cpuMs / static_cast<double>(gaps.size()),
              cpuMs / wall);
}

// The other side: SDL2's renderer clearing and presenting as fast as it can, in a window of
// the given size; writes "frames wall-ms cpu-ms renderer" to out.
int SdlEmpty(int w, int h, double seconds, const char* out) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_SHOWN);
  SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) return 1;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  auto frame = [&] {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
  };
  for (int i = 0; i < 30; ++i) frame();
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const int64_t start = NowNs();
  int64_t frames = 0;
  while (static_cast<double>(NowNs() - start) < seconds * 1e9) {
    frame();
    ++frames;
  }
  const double wall = static_cast<double>(NowNs() - start) / 1e6;
  getrusage(RUSAGE_SELF, &after);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  const double cpu = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
  std::ofstream(out) << frames << ' ' << wall << ' ' << cpu << ' ' << (info.name ? info.name : "?") << '\n';
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return 0;
}

// The game's title and stage on the X server, each measured for `seconds`; the client
// size it played at goes to width and height. False when it shows no window.
bool MeasureGame(Display* d, const std::vector<std::string>& env, const std::string& presents,
                 double seconds, const std::string& load, int& width, int& height) {
  Child game(Spawn({VARNO_PROGRAM}, env));
  Window w = 0;
  if (!WaitFor([&] { return game.Exited() || (w = FindWindow(d, "Varno var 0.2")) != 0; }) ||
      game.Exited()) {
    std::printf("the program shows no window\n");
    return false;
  }
  SleepMs(3000);  // start-up done, the title running
  ClientSize(d, w, width, height);

  int64_t from = NowNs();
  double cpu = ProcessCpuMs(game.pid());
  SleepMs(static_cast<int>(seconds * 1000));
  const int64_t titleTo = NowNs();
  const double titleCpu = ProcessCpuMs(game.pid()) - cpu;
  const int64_t titleFrom = from;

  // Space, held as a finger would, starts the stage.
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  const KeyCode space = XKeysymToKeycode(d, XK_space);
  XTestFakeKeyEvent(d, space, True, CurrentTime);
  XFlush(d);
  SleepMs(300);
  XTestFakeKeyEvent(d, space, False, CurrentTime);
  XFlush(d);
  SleepMs(3000);
  from = NowNs();
  cpu = ProcessCpuMs(game.pid());
  SleepMs(static_cast<int>(seconds * 1000));
  const int64_t stageTo = NowNs();
  const double stageCpu = ProcessCpuMs(game.pid()) - cpu;

  const std::vector<int64_t> t = ReadPresents(presents);
  std::printf("bin/varno on Xvfb 1920x1080, window %d by %d (load average at start: %s):\n",
              width, height, load.c_str());
  Report("title", t, titleFrom, titleTo, titleCpu);
  Report("stage", t, from, stageTo, stageCpu);

  AskToClose(d, w);
  WaitFor([&] { return game.Exited(); });
  return true;
}

// The floor to compare with: SDL's own renderer clearing and presenting a window of the
// game's size, in a process of its own.
void MeasureSdlEmpty(const std::string& display, int width, int height, double seconds,
                     const std::string& sdlOut) {
  Child sdl(Spawn({"/proc/self/exe", "--sdl-empty", std::to_string(width), std::to_string(height),
                   std::to_string(seconds), sdlOut},
                  {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"}));
  WaitFor([&] { return sdl.Exited(); }, std::chrono::seconds(static_cast<int>(seconds) + 60));
  std::ifstream in(sdlOut);
  double frames = 0, wall = 0, cpu = 0;
  std::string renderer;
  if (in >> frames >> wall >> cpu >> renderer && frames > 0) {
    std::printf("  SDL2 renderer (%s), clear and present in a %d by %d window: %.3f ms a frame, "
                "%.2f ms of processor a frame\n",
                renderer.c_str(), width, height, wall / frames, cpu / frames);
  } else {
    std::printf("  SDL2 renderer: not available\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--sdl-empty") {
    return SdlEmpty(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]), argv[5]);
  }
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
  if (!HaveXvfb()) {
    std::printf("Xvfb is not installed\n");
    return 1;
  }
  std::ifstream loadavg("/proc/loadavg");
  std::string load;
  std::getline(loadavg, load);

  XServer server;
  Display* d = server.Connect();
  if (!d) {
    std::printf("the X server does not answer\n");
    return 1;
  }
  char dirTemplate[] = "/tmp/quarlo-bench-XXXXXX";
  const std::string dir = mkdtemp(dirTemplate);
  const std::string presents = dir + "/presents", sdlOut = dir + "/sdl";
  const std::vector<std::string> env = {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11",
                                        "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" QUARLO_PRESENT_PROBE,
                                        "QUARLO_BENCH_PRESENTS=" + presents};
  int width = 0, height = 0;
  if (!MeasureGame(d, env, presents, seconds, load, width, height)) return 1;
  MeasureSdlEmpty(server.display(), width, height, seconds, sdlOut);
  std::filesystem::remove_all(dir);
  XCloseDisplay(d);
  return 0;
}
