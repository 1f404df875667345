// The real program, run as a process against stand-in libraries: binding, the start-up
// record, the floating-point mode, the top-level catch and the exit code.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/support.h"

extern char** environ;

namespace quarlo::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string err;  // standard error
  std::string log;  // what the stand-in library saw
};

struct Scenario {
  const char* library = nullptr;   // put beside the program as Data/Quarlo.lmd
  const char* libraryInCwd = nullptr;  // put under the current directory instead
  std::vector<std::pair<std::string, std::string>> env = {};
  std::vector<std::string> unset = {};  // variables the program runs without
  bool pack = false;                    // the build's resource pack beside the library
};

Outcome RunProgram(const Scenario& setup) {
  TempDir dir;
  const std::string home = dir / "game", cwd = dir / "cwd";
  fs::create_directories(home + "/Data");
  fs::create_directories(cwd + "/Data");
  fs::copy_file(VARNO_PROGRAM, home + "/varno");
  if (setup.library) fs::copy_file(setup.library, home + "/Data/Quarlo.lmd");
  if (setup.pack) fs::copy_file(QUARLO_PACK, home + "/Data/Res.lmd");
  if (setup.libraryInCwd) fs::copy_file(setup.libraryInCwd, cwd + "/Data/Quarlo.lmd");

  // The scenario's variables replace any of the same name that the test runs with.
  auto replaced = [&](const std::string& var) {
    if (var.rfind("FAKE_", 0) == 0) return true;
    for (const auto& [k, v] : setup.env) {
      if (var.rfind(k + "=", 0) == 0) return true;
    }
    for (const std::string& k : setup.unset) {
      if (var.rfind(k + "=", 0) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (!replaced(*e)) env.emplace_back(*e);
  }
  env.push_back("FAKE_LOG=" + (dir / "log.txt"));
  for (const auto& [k, v] : setup.env) env.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::string program = home + "/varno";
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  Outcome out;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  out.err = ReadFile(dir / "stderr.txt");
  out.log = ReadFile(dir / "log.txt");
  return out;
}

const std::string kInit = "Init title=Varno var 0.2 release=1 key=set\n";
// The error record is made with the "skip" tag, lives through Free and goes after it.
const std::string kShutdown = "AllocMem skip\nFree\nFreeMem skip\n";

TEST(Entry, ClosingTheWindowEndsWithExitCodeZero) {
  Outcome o = RunProgram({FAKE_LIB_full, nullptr, {}});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.log, kInit + kShutdown);
}

TEST(Entry, BindingFailures) {
  struct Case {
    const char* name;
    Scenario setup;
    std::string log;
    std::string why;  // the end of the failure line
  };
  const std::string noLibrary = "Data/Quarlo.lmd: cannot open shared object file: No such file or directory\n";
  const Case cases[] = {
      {"no library", {nullptr, nullptr, {}}, "", noLibrary},
      // Only the program's own folder is searched, never the current directory.
      {"library in the current directory", {nullptr, FAKE_LIB_full, {}}, "", noLibrary},
      // Init comes before Free in the order: nothing is bound, nothing is called.
      {"missing Init", {FAKE_LIB_Init, nullptr, {}}, "", ": the library does not export Init\n"},
      // Free is bound and called once; without AllocMem no error record is made.
      {"missing AllocMem", {FAKE_LIB_AllocMem, nullptr, {}}, "Free\n",
       ": the library does not export AllocMem\n"},
      // The last name: everything before it is bound, Free runs once although Init never did.
      {"missing last export", {FAKE_LIB_StopBGMFade, nullptr, {}}, kShutdown,
       ": the library does not export StopBGMFade\n"},
  };
  const std::string line = "varno: error 3001 (the runtime Data/Quarlo.lmd could not be loaded or bound): ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = RunProgram(c.setup);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err.rfind(line, 0), 0u) << o.err;
    EXPECT_TRUE(o.err.ends_with(c.why)) << o.err;
    EXPECT_EQ(o.log, c.log);
  }
}

TEST(Entry, StartUpFailureIsReportedWithItsText) {
  Outcome o = RunProgram({FAKE_LIB_full, nullptr, {{"FAKE_INIT", "fail"}}});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "varno: error 3006 (the runtime could not start): start failed\n");
  EXPECT_EQ(o.log, kInit + kShutdown);
}

TEST(Entry, MainThreadRoundsTowardZeroAndDividesByZeroQuietly) {
  Outcome o = RunProgram({FAKE_LIB_full, nullptr, {{"FAKE_ACT", "fp"}}});
  EXPECT_EQ(o.exitCode, 0);
  // 1/10 is the double just below 0.1; 0.1 + 0.2 is the double nearest 0.3; 1/0 is infinite.
  EXPECT_EQ(o.log, kInit + "fp 0.099999999999999992 0.29999999999999999 inf\n" + kShutdown);
}

TEST(Entry, InvalidOperationEndsTheRunThroughTheTopLevel) {
  Outcome o = RunProgram({FAKE_LIB_full, nullptr, {{"FAKE_ACT", "nan"}}});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "varno: error " + std::to_string(0x80000000u | SIGFPE) +
                       " (fault: invalid floating-point operation)\n");
  EXPECT_EQ(o.log, kInit + kShutdown);
}

TEST(Entry, StackOverflowEndsTheRunThroughTheTopLevel) {
  Outcome o = RunProgram({FAKE_LIB_full, nullptr, {{"FAKE_ACT", "overflow"}}});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "varno: error " + std::to_string(0x80000000u | SIGSEGV) +
                       " (fault: bad memory access or stack overflow)\n");
  EXPECT_EQ(o.log, kInit + kShutdown);
}

TEST(Entry, ShippedLibrarySaysWhatItLacked) {
  // The real library binds all its names; Init fails for want of something, the runtime says
  // what on standard error (release mode carries no text with the error), and the program's
  // line says what the code means.
  struct Case {
    const char* name;
    Scenario setup;
    std::string reason;  // the runtime's line starts with it
    std::string line;    // the program's line
  };
  const std::string noStart = "varno: error 3006 (the runtime could not start)\n";
  const Case cases[] = {
      // No desktop: SDL would fall back to drawing into memory, with no window to be seen.
      {"no display",
       {QUARLO_LIBRARY, nullptr, {}, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}},
       "Quarlo: the main window could not be made: no display was found", noStart},
      {"no video driver",
       {QUARLO_LIBRARY, nullptr, {{"SDL_VIDEODRIVER", "dummy_none"}}},
       "Quarlo: the main window could not be made: ", noStart},
      {"no sound output",
       {QUARLO_LIBRARY, nullptr, {{"SDL_AUDIODRIVER", "none_here"}}, {}, true},
       "Quarlo: no sound output could be opened: ", noStart},
      {"no resource pack",
       {QUARLO_LIBRARY, nullptr, {{"SDL_AUDIODRIVER", "dummy"}}},
       "Quarlo: the resource pack Data/Res.lmd could not be opened: No such file or directory\n",
       "varno: error 3005 (a file is missing or cannot be opened)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = RunProgram(c.setup);
    EXPECT_EQ(o.exitCode, 1);
    const size_t at = o.err.find(c.reason);
    EXPECT_NE(at, std::string::npos) << o.err;
    // The runtime's reason comes first, the program's line last.
    EXPECT_TRUE(o.err.ends_with(c.line)) << o.err;
    if (at != std::string::npos) {
      EXPECT_LT(at, o.err.size() - c.line.size());
    }
  }
}

}  // namespace
}  // namespace quarlo::test
