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
  std::vector<std::pair<std::string, std::string>> env;
};

Outcome RunProgram(const Scenario& setup) {
  TempDir dir;
  const std::string home = dir / "game", cwd = dir / "cwd";
  fs::create_directories(home + "/Data");
  fs::create_directories(cwd + "/Data");
  fs::copy_file(VARNO_PROGRAM, home + "/varno");
  if (setup.library) fs::copy_file(setup.library, home + "/Data/Quarlo.lmd");
  if (setup.libraryInCwd) fs::copy_file(setup.libraryInCwd, cwd + "/Data/Quarlo.lmd");

  // The scenario's variables replace any of the same name that the test runs with.
  auto replaced = [&](const std::string& var) {
    if (var.rfind("FAKE_", 0) == 0) return true;
    for (const auto& [k, v] : setup.env) {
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
  };
  const Case cases[] = {
      {"no library", {nullptr, nullptr, {}}, ""},
      // Only the program's own folder is searched, never the current directory.
      {"library in the current directory", {nullptr, FAKE_LIB_full, {}}, ""},
      // Init comes before Free in the order: nothing is bound, nothing is called.
      {"missing Init", {FAKE_LIB_Init, nullptr, {}}, ""},
      // Free is bound and called once; without AllocMem no error record is made.
      {"missing AllocMem", {FAKE_LIB_AllocMem, nullptr, {}}, "Free\n"},
      // The last name: everything before it is bound, Free runs once although Init never did.
      {"missing last export", {FAKE_LIB_StopBGMFade, nullptr, {}}, kShutdown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o = RunProgram(c.setup);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.err, "varno: error 3001\n");
    EXPECT_EQ(o.log, c.log);
  }
}

TEST(Entry, StartUpFailureIsReportedWithItsText) {
  Outcome o = RunProgram({FAKE_LIB_full, nullptr, {{"FAKE_INIT", "fail"}}});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "varno: error 3006: start failed\n");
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
  EXPECT_EQ(o.err, "varno: error " + std::to_string(0x80000000u | SIGFPE) + "\n");
  EXPECT_EQ(o.log, kInit + kShutdown);
}

TEST(Entry, StackOverflowEndsTheRunThroughTheTopLevel) {
  Outcome o = RunProgram({FAKE_LIB_full, nullptr, {{"FAKE_ACT", "overflow"}}});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "varno: error " + std::to_string(0x80000000u | SIGSEGV) + "\n");
  EXPECT_EQ(o.log, kInit + kShutdown);
}

TEST(Entry, ShippedLibraryBindsAndReportsAStartFailure) {
  // The real library binds all its names; with no video driver to open a window, Init fails
  // and the run ends through the top level (release mode carries no text).
  Outcome o = RunProgram({QUARLO_LIBRARY, nullptr, {{"SDL_VIDEODRIVER", "dummy_none"}}});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err.rfind("varno: error 3006", 0), 0u) << o.err;
}

}  // namespace
}  // namespace quarlo::test
