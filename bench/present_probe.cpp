// Loaded into the program under test (LD_PRELOAD) by bench_program: notes the moment each
// frame has been presented, as CLOCK_MONOTONIC nanoseconds appended to the file named by
// QUARLO_BENCH_PRESENTS. The program itself is not changed.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  // The runtime loads SDL privately (with the library the program opens by name), so the
  // real function is looked up in SDL's own library, already loaded by then.
  static const auto real = [] {
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    void* f = sdl ? dlsym(sdl, "SDL_GL_SwapWindow") : nullptr;
    return reinterpret_cast<Swap>(f ? f : dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  }();
  static const int out = [] {
    const char* path = std::getenv("QUARLO_BENCH_PRESENTS");
    return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }();
  real(window);
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t ns = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  if (out >= 0) [[maybe_unused]] ssize_t n = write(out, &ns, sizeof ns);
}
