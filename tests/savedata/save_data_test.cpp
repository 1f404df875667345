// Save data: the envelope's layout, round trips in both modes, the folder named by the
// key, every refusal of a damaged save, safe replacement and refused names.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "misc/random.h"
#include "platform/paths.h"
#include "quarlo/exports_decl.h"
#include "quarlo_build/settings.h"
#include "support/support.h"
#include "system/runtime.h"

namespace quarlo::test {
namespace {

namespace fs = std::filesystem;

// The folder names the keys 0x1234 and 0x5678 give: the hash text of their 8 bytes.
constexpr char kFolder1234[] = "R7EH32W7HGZAD6BYRSU9WELTHJA7LPSH";
constexpr char kFolder5678[] = "YC2BUCPEZJK3W48T8BEGVGJ9MHS9TJHM";

// Points the per-user data folder somewhere else for the life of the object.
class ScopedDataHome {
 public:
  // Keeps any earlier value so the destructor can put it back; the last argument of setenv makes
  // it overwrite.
  explicit ScopedDataHome(const std::string& dir) {
    if (const char* old = getenv("XDG_DATA_HOME")) old_ = old;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (old_) {
      setenv("XDG_DATA_HOME", old_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }

 private:
  // Empty when the variable was unset, so the destructor unsets it instead of setting it to an
  // empty string.
  std::optional<std::string> old_;
};

void Save(const std::u16string& name, std::string_view payload) {
  TestStr n(name);
  TestArray a = TestArray::Bytes(payload);
  SaveSaveData(n, a);
}

// The loaded bytes, or nullopt for a null result; the array is freed.
std::optional<std::string> Load(const std::u16string& name) {
  TestStr n(name);
  Array* a = LoadSaveData(n);
  if (!a) return std::nullopt;
  EXPECT_EQ(a->count, 0);
  // The bytes are copied out so the array can be freed before returning.
  std::string bytes(ArrayItems<char>(a), static_cast<size_t>(a->len));
  FreeMem(a);
  return bytes;
}

// Reads 8 bytes most significant first: 00 00 00 00 00 00 12 34 gives 0x1234.
uint64_t Be64(const std::string& s, size_t at) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8; ++i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
  return v;
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  // Used to show that a save leaves no temporary or partial file beside it.
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Permissions do not bind the superuser: a test run as root acts as an ordinary user
// while it runs its body. Returns false when that is not possible.
bool AsOrdinaryUser(const std::function<void()>& body) {
  struct Back {
    // Set to false when the switch away fails, so the destructor then does nothing.
    bool root = geteuid() == 0;
    ~Back() {
      // Runs whether the body returns or throws; aborting is the only way out if root cannot be
      // regained, since later tests would keep running without it.
      if (root && seteuid(0) != 0) std::abort();
    }
  } back;
  // A process that is not root runs the body as it is.
  if (back.root && seteuid(65534) != 0) {
    back.root = false;
    return false;
  }
  body();
  return true;
}

// Debug mode, saves beside the program under Save/, a clock that stands still.
class DebugSave : public ::testing::Test {
 protected:
  // Each test gets a fresh runtime folder with an empty Save folder, since debug mode does not
  // make one.
  DebugSave() { fs::create_directory(rt / "Save"); }
  std::string File(const std::string& name) { return rt / ("Save/" + name); }
  // Lets an ordinary user reach the save folder through the program's folder.
  void OpenToOthers() {
    // Execute without read lets the other user pass through both folders to a named file without
    // listing them.
    auto reach = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(rt.dir(), reach);
    fs::permissions(rt / "Save", reach);
  }
  // Declared before rt, so the fake clock is in place when the runtime is made and outlives it.
  ScopedFakeClock fake;
  Runtime rt;
};

TEST_F(DebugSave, EnvelopeLayout) {
  fake.clock.now = 0x1'2345'6789;  // the seed takes the timer's low 32 bits only
  fake.clock.unix = 1700000123;
  // With n the payload length, the file holds the payload reversed at 0, 64 filler bytes, the
  // masked key at n+64, the masked checksum at n+72 and the seed at n+80: 88 bytes past the
  // payload, all but the seed scrambled.
  Save(u"v.lmd", "\x01\x02\x03");
  std::string file = ReadFile(File("v.lmd"));
  ASSERT_EQ(file.size(), 3u + 88u);
  const size_t n = 3;

  // The seed is stored in the clear, so both generators can be rebuilt from the file alone.
  uint64_t seed = Be64(file, n + 80);
  // t is the low 32 bits of the timer: 0x1'2345'6789 gives 0x2345'6789.
  uint64_t t = 0x2345'6789, u = 1700000123;
  EXPECT_EQ(seed, (t * build::kSaveTimerMul - u * build::kSaveCalendarMul + build::kSaveSeedAdd) ^
                      build::kSaveSeedMask);

  // Unscramble from the last scrambled byte down, with draws of 1 to 255.
  RndGen* scramble =
      MakeRndSeed(nullptr, static_cast<int64_t>(seed ^ build::kSaveScrambleSeedMask));
  // Draws of 1 to 255 never leave a byte as it was; offsets run from n+79 down to 0, so the first
  // draw belongs to the last scrambled byte.
  for (size_t i = n + 80; i-- > 0;) {
    int64_t x = GetRnd(scramble, 1, 255);
    file[i] = static_cast<char>(static_cast<uint8_t>(file[i]) ^ x);
  }
  ReleaseHeld(scramble);

  // The payload is stored reversed: 01 02 03 reads back here as 03 02 01.
  EXPECT_EQ(file.substr(0, 3), "\x03\x02\x01");
  RndGen* filler = MakeRndSeed(nullptr, static_cast<int64_t>(seed ^ build::kSaveFillerSeedMask));
  // The filler is also written from its end: the first draw lands at n+63.
  for (size_t m = 0; m < 64; ++m) {
    EXPECT_EQ(static_cast<uint8_t>(file[n + 63 - m]), GetRnd(filler, 0, 255)) << m;
  }
  ReleaseHeld(filler);
  EXPECT_EQ(Be64(file, n + 64), uint64_t{0x1234} ^ build::kSaveKeyMask);
  uint64_t sum = 0;
  // Each byte before the checksum is weighted by its 1-based offset, so swapping two different
  // bytes changes the sum.
  for (size_t i = 0; i < n + 72; ++i) sum += (i + 1) * static_cast<uint8_t>(file[i]);
  EXPECT_EQ(Be64(file, n + 72), sum ^ build::kSaveChecksumMask);
}

TEST_F(DebugSave, RoundTripsAndReplaces) {
  std::string big(5000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
  // Empty, short and 5000-byte payloads, each saved over the one before under the same name.
  for (const std::string& payload : {std::string(), std::string("\x01\x02\x03"), big}) {
    SCOPED_TRACE(payload.size());
    Save(u"r.lmd", payload);
    EXPECT_EQ(fs::file_size(File("r.lmd")), payload.size() + 88);
    EXPECT_EQ(Load(u"r.lmd"), payload);
  }
  // Nothing but the save itself is left in the folder.
  EXPECT_EQ(Entries(rt / "Save"), std::set<std::string>{"r.lmd"});
}

TEST_F(DebugSave, MissingSaveIsNull) {
  EXPECT_EQ(Load(u"none.lmd"), std::nullopt);
  // A missing subfolder also gives null, not an error.
  EXPECT_EQ(Load(u"nosub/none.lmd"), std::nullopt);
  fs::remove(rt / "Save");
  EXPECT_EQ(Load(u"none.lmd"), std::nullopt);
  // Loading in debug mode does not make the folder.
  EXPECT_FALSE(fs::exists(rt / "Save"));
}

TEST_F(DebugSave, EveryDamagedByteIsRefused) {
  Save(u"d.lmd", "\x01\x02\x03");
  const std::string good = ReadFile(File("d.lmd"));
  // Payload, filler and key block, the checksum itself, and the seed.
  for (size_t at = 0; at < good.size(); ++at) {
    SCOPED_TRACE(at);
    std::string bad = good;
    bad[at] = static_cast<char>(bad[at] ^ 0x10);
    WriteFile(File("d.lmd"), bad);
    auto raised = Catch([] { Load(u"d.lmd"); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->code, ErrCode::BadArg);
    // In debug mode the error names the save by its path under the program folder.
    EXPECT_EQ(raised->text, u"Save/d.lmd");
  }
}

TEST_F(DebugSave, ShortOrLengthenedFilesAreRefused) {
  Save(u"s.lmd", "\x01\x02\x03");
  const std::string good = ReadFile(File("s.lmd"));
  // Empty, 87 bytes (one short of a bare envelope), one byte short, the first byte dropped, and
  // one byte added.
  for (const std::string& bad : {std::string(), good.substr(0, 87), good.substr(0, good.size() - 1),
                                 good.substr(1), good + '\0'}) {
    SCOPED_TRACE(bad.size());
    WriteFile(File("s.lmd"), bad);
    EXPECT_RAISES(ErrCode::BadArg, Load(u"s.lmd"));
  }
}

TEST_F(DebugSave, SameBytesAtOtherMomentsAreScrambledDifferently) {
  Save(u"a.lmd", "same payload");
  // a and b differ in the timer only, b and c in the calendar time only.
  fake.clock.now += 1;
  Save(u"b.lmd", "same payload");
  fake.clock.unix += 1;
  Save(u"c.lmd", "same payload");
  std::string a = ReadFile(File("a.lmd")), b = ReadFile(File("b.lmd")), c = ReadFile(File("c.lmd"));
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  // The 12 payload bytes themselves differ, not only the seed at the end.
  EXPECT_NE(a.substr(0, 12), b.substr(0, 12));
  for (const char16_t* name : {u"a.lmd", u"b.lmd", u"c.lmd"}) EXPECT_EQ(Load(name), "same payload");
}

TEST_F(DebugSave, SubfoldersMustExist) {
  fs::create_directory(rt / "Save/sub");
  Save(u"sub/x.lmd", "x");
  EXPECT_EQ(Load(u"sub/x.lmd"), "x");
  auto raised = Catch([] { Save(u"nosub/x.lmd", "x"); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code, ErrCode::NoFile);
  EXPECT_EQ(raised->text, u"Save/nosub/x.lmd");
}

TEST_F(DebugSave, NoSaveFolderIsNotMade) {
  fs::remove(rt / "Save");
  EXPECT_RAISES(ErrCode::NoFile, Save(u"x.lmd", "x"));
  EXPECT_FALSE(fs::exists(rt / "Save"));
}

TEST_F(DebugSave, UnreadableSaveRaisesNoFile) {
  // A folder under the save's name cannot be read as a file.
  fs::create_directory(rt / "Save/dir.lmd");
  auto raised = Catch([] { Load(u"dir.lmd"); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code, ErrCode::NoFile);
  EXPECT_EQ(raised->text, u"Save/dir.lmd");

  Save(u"locked.lmd", "x");
  Save(u"open.lmd", "y");
  // The superuser reads despite these bits, so the loads below run as an ordinary user.
  fs::permissions(File("locked.lmd"), fs::perms::none);
  fs::permissions(File("open.lmd"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  OpenToOthers();
  std::optional<Raised> locked;
  std::optional<std::string> open;
  if (!AsOrdinaryUser([&] {
        locked = Catch([] { Load(u"locked.lmd"); });
        open = Load(u"open.lmd");
      })) {
    GTEST_SKIP() << "cannot act as an ordinary user";
  }
  EXPECT_EQ(open, "y");
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->code, ErrCode::NoFile);
  EXPECT_EQ(locked->text, u"Save/locked.lmd");
}

TEST_F(DebugSave, UnwritableFolderKeepsTheOldSave) {
  Save(u"keep.lmd", "old");
  OpenToOthers();
  // Every bit but the write ones: the folder can be listed and entered, but no file can be made,
  // renamed or removed in it.
  fs::permissions(rt / "Save", fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write |
                                                   fs::perms::others_write));
  std::optional<Raised> raised;
  bool ran = AsOrdinaryUser([&] { raised = Catch([] { Save(u"keep.lmd", "new"); }); });
  if (!ran) GTEST_SKIP() << "cannot act as an ordinary user";
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code, ErrCode::NoFile);
  EXPECT_EQ(raised->text, u"Save/keep.lmd");
  // Checked with root back in place: the failed save left the old bytes.
  EXPECT_EQ(Load(u"keep.lmd"), "old");

  // The same user can replace it once the folder lets it write.
  fs::permissions(rt / "Save", fs::perms::all);
  // The returned bool is not needed here: the earlier call already showed the switch works.
  AsOrdinaryUser([] { Save(u"keep.lmd", "newer"); });
  EXPECT_EQ(Load(u"keep.lmd"), "newer");
}

TEST_F(DebugSave, WriteFailingHalfWayKeepsTheOldSave) {
  Save(u"keep.lmd", "old");
  // Files may grow to 1000 bytes only: the new save stops part-way.
  auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit oldLimit;
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  rlimit small = oldLimit;
  // 1000 bytes is below the 5088 the new save needs, so the write stops part-way.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto raised = Catch([] { Save(u"keep.lmd", std::string(5000, 'n')); });
  // Limit and handler go back before any assert, so a failure cannot leave the rest of the run
  // limited.
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldSignal);
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code, ErrCode::NoFile);
  EXPECT_EQ(raised->text, u"Save/keep.lmd");
  EXPECT_EQ(Load(u"keep.lmd"), "old");
  // No part-written file is left beside the old save.
  EXPECT_EQ(Entries(rt / "Save"), std::set<std::string>{"keep.lmd"});
}

TEST_F(DebugSave, NamesLeavingTheFolderAndNullsAreRefused) {
  for (const char16_t* name :
       {u"/tmp/x.lmd", u"..", u"../x.lmd", u"a/../x.lmd", u"a/..", u"a/../../x"}) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    EXPECT_RAISES(ErrCode::BadArg, Save(name, "x"));
    EXPECT_RAISES(ErrCode::BadArg, Load(name));
  }
  // Nothing landed in the program folder above Save/.
  EXPECT_FALSE(fs::exists(rt / "x.lmd"));
  // Dots that are not a step up are ordinary names.
  Save(u"a..b", "x");
  Save(u"..c", "y");
  EXPECT_EQ(Load(u"a..b"), "x");
  EXPECT_EQ(Load(u"..c"), "y");

  TestStr name(u"n.lmd");
  TestArray bytes = TestArray::Bytes("x");
  // A null name or null bytes are BadArg for both calls.
  EXPECT_RAISES(ErrCode::BadArg, SaveSaveData(nullptr, bytes));
  EXPECT_RAISES(ErrCode::BadArg, SaveSaveData(name, nullptr));
  EXPECT_RAISES(ErrCode::BadArg, LoadSaveData(nullptr));
}

// Release mode, with the per-user data folder in a temporary folder that does not exist yet.
class ReleaseSave : public ::testing::Test {
 protected:
  // Release mode with the pack key given; the key picks the save folder.
  static Runtime::Options Release(int64_t key) {
    Runtime::Options o;
    o.release = true;
    o.packKey = key;
    return o;
  }
  TempDir home;
  // Two levels below the temporary folder, none of them made yet, so the save code has to make
  // them.
  std::string dataHome = home / "data/share";
  // Members are made in order: home exists before the variable points into it, and the variable is
  // restored before home is removed.
  ScopedDataHome env{dataHome};
  ScopedFakeClock fake;
};

TEST_F(ReleaseSave, RoundTripInTheFolderOfTheKey) {
  Runtime rt(Release(0x1234));
  const std::string hiscore("\x39\x30\0\0\0\0\0\0", 8);
  Save(u"varno02.lmd", hiscore);
  // The folder name is the hash text of the key's 8 bytes, kFolder1234 for 0x1234.
  std::string folder = dataHome + "/" + kFolder1234;
  EXPECT_EQ(fs::file_size(folder + "/varno02.lmd"), 8u + 88u);
  // The folder it makes is owner-only, mode 0700.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(Load(u"varno02.lmd"), hiscore);

  // Refusals carry no text in release mode.
  WriteFile(folder + "/varno02.lmd", "short");
  auto raised = Catch([] { Load(u"varno02.lmd"); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->code, ErrCode::BadArg);
  EXPECT_EQ(raised->text, std::nullopt);
}

TEST_F(ReleaseSave, LoadingMakesTheFolder) {
  Runtime rt(Release(0x1234));
  EXPECT_EQ(Load(u"varno02.lmd"), std::nullopt);
  // Unlike debug mode, even a load that finds nothing makes the folder.
  EXPECT_TRUE(fs::is_directory(dataHome + "/" + kFolder1234));
}

TEST_F(ReleaseSave, EachKeyHasItsOwnFolderAndRefusesTheOthersSaves) {
  {
    // This runtime is gone before the second is made, so only one key is in force at a time.
    Runtime rt(Release(0x1234));
    Save(u"k.lmd", "first key");
  }
  std::string first = dataHome + "/" + kFolder1234 + "/k.lmd";
  std::string second = dataHome + "/" + kFolder5678 + "/k.lmd";
  Runtime rt(Release(0x5678));
  // The second key looks in its own folder, where nothing has been saved yet.
  EXPECT_EQ(Load(u"k.lmd"), std::nullopt);
  Save(u"k.lmd", "second key");
  EXPECT_EQ(Load(u"k.lmd"), "second key");
  EXPECT_TRUE(fs::exists(first));
  // A save made under another key passes the checksum and filler but not the key block.
  fs::copy_file(first, second, fs::copy_options::overwrite_existing);
  EXPECT_RAISES(ErrCode::BadArg, Load(u"k.lmd"));
}

TEST_F(ReleaseSave, AFolderOthersMayWriteOrOwnIsRefused) {
  Runtime rt(Release(0x1234));
  const std::string folder = dataHome + "/" + kFolder1234;
  fs::create_directories(folder);
  // Group or other write on the folder refuses both calls before any file is made.
  for (fs::perms open : {fs::perms::others_write, fs::perms::group_write}) {
    fs::permissions(folder, fs::perms::owner_all | open);
    EXPECT_RAISES(ErrCode::NoFile, Save(u"k.lmd", "x"));
    EXPECT_RAISES(ErrCode::NoFile, Load(u"k.lmd"));
  }
  EXPECT_FALSE(fs::exists(folder + "/k.lmd"));
  fs::permissions(folder, fs::perms::owner_all);
  Save(u"k.lmd", "x");
  EXPECT_EQ(Load(u"k.lmd"), "x");

  // Only the superuser can give the folder away; an ordinary run skips the rest.
  if (geteuid() != 0) GTEST_SKIP() << "cannot give the folder to another user";
  // The mode stays owner-only; the changed owner alone refuses the folder.
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_RAISES(ErrCode::NoFile, Save(u"k.lmd", "y"));
  EXPECT_RAISES(ErrCode::NoFile, Load(u"k.lmd"));
}

TEST_F(ReleaseSave, NoHomeFolderRaisesNoFile) {
  // A user with no home: no variables, and an account the system does not know.
  constexpr uid_t kNobodyKnown = 54321;
  // The account must be unknown so that no home can be found from the user database either.
  if (geteuid() != 0 || getpwuid(kNobodyKnown)) GTEST_SKIP() << "cannot act as an unknown user";
  Runtime rt(Release(0x1234));
  // setuid cannot be undone, so the unknown user is entered in a child whose exit status carries
  // the result: 0 refused as expected, 1 not, 2 if the switch failed.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // Group first: after setuid the process could no longer change its group.
    if (setgid(kNobodyKnown) != 0 || setuid(kNobodyKnown) != 0) _exit(2);
    auto saved = Catch([] { Save(u"k.lmd", "x"); });
    auto loaded = Catch([] { Load(u"k.lmd"); });
    bool refused = saved && saved->code == ErrCode::NoFile && loaded &&
                   loaded->code == ErrCode::NoFile && platform::UserDataDir().empty();
    // _exit leaves the child without running the test framework's exit handlers.
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child also wrote no save under /tmp/.local/share.
  EXPECT_FALSE(fs::exists("/tmp/.local/share/" + std::string(kFolder1234) + "/k.lmd"));
}

}  // namespace
}  // namespace quarlo::test
