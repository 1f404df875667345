// Ogg files whose page structure is damaged: libvorbisfile's page seek goes wrong on some of
// them (a header of one page read with the length of another, or a loop that never ends),
// so LoadSnd refuses them, with 1000 and the name, before libvorbisfile reads a byte. Files
// as real encoders write them, with bytes after the last page or cut short, still load and
// play, loop, restart and release as before.
#include <ogg/ogg.h>

#include <functional>

#include "sound/ogg_pages.h"
#include "sound_fixture.h"

namespace quarlo::test {
namespace {

// One page of a file, header and body, with its fields at their places.
struct Page {
  std::string bytes;

  uint8_t Flags() const { return static_cast<uint8_t>(bytes[5]); }
  void SetFlags(uint8_t f) { bytes[5] = static_cast<char>(f); }
  int64_t Granule() const {
    int64_t g = 0;
    std::memcpy(&g, bytes.data() + 6, 8);
    return g;
  }
  void SetGranule(int64_t g) { std::memcpy(bytes.data() + 6, &g, 8); }
  void SetSerial(uint32_t s) { std::memcpy(bytes.data() + 14, &s, 4); }
  uint32_t Number() const {
    uint32_t n = 0;
    std::memcpy(&n, bytes.data() + 18, 4);
    return n;
  }
  void SetNumber(uint32_t n) { std::memcpy(bytes.data() + 18, &n, 4); }
  size_t Segments() const { return static_cast<uint8_t>(bytes[26]); }
  uint8_t Lacing(size_t i) const { return static_cast<uint8_t>(bytes[27 + i]); }
  size_t HeaderSize() const { return 27 + Segments(); }
  // The checksum of the page as it now stands.
  void Seal() {
    std::memset(bytes.data() + 22, 0, 4);
    ogg_page p{reinterpret_cast<unsigned char*>(bytes.data()), static_cast<long>(HeaderSize()),
               reinterpret_cast<unsigned char*>(bytes.data() + HeaderSize()),
               static_cast<long>(bytes.size() - HeaderSize())};
    ogg_page_checksum_set(&p);
  }
};
using Pages = std::vector<Page>;

// The pages of a well-formed file.
Pages Split(const std::string& file) {
  Pages pages;
  for (size_t at = 0; at < file.size();) {
    const size_t segments = static_cast<uint8_t>(file[at + 26]);
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments; ++i) size += static_cast<uint8_t>(file[at + 27 + i]);
    pages.push_back({file.substr(at, size)});
    at += size;
  }
  return pages;
}

std::string Join(const Pages& pages) {
  std::string file;
  for (const Page& p : pages) file += p.bytes;
  return file;
}

// A page whose segments are those of `from` (from first to last, excluded), continuing the
// packet open at first when there is one.
Page Part(const Page& from, size_t first, size_t last) {
  size_t body = from.HeaderSize();
  for (size_t i = 0; i < first; ++i) body += from.Lacing(i);
  size_t length = 0;
  for (size_t i = first; i < last; ++i) length += from.Lacing(i);
  Page p{from.bytes.substr(0, 26)};
  p.bytes += static_cast<char>(last - first);
  p.bytes += from.bytes.substr(27 + first, last - first);
  p.bytes += from.bytes.substr(body, length);
  const bool continued = first > 0 && from.Lacing(first - 1) == 255;
  p.SetFlags(static_cast<uint8_t>((from.Flags() & ~1) | (continued ? 1 : 0)));
  if (first > 0) p.SetFlags(p.Flags() & ~2);  // only the first part starts the link
  bool ends = false;
  for (size_t i = first; i < last; ++i) ends = ends || from.Lacing(i) < 255;
  p.SetGranule(ends ? from.Granule() : -1);
  return p;
}

// Where the second link starts.
size_t SecondLink(const Pages& pages) {
  for (size_t i = 1; i < pages.size(); ++i) {
    if (pages[i].Flags() & 2) return i;
  }
  return 0;
}

// chain_same_long.ogg (two links of 4.5 s, 440 Hz then 660 Hz, streamed) with the first
// link's second header page (the comment and setup packets) cut in three, as an encoder
// that makes smaller pages would write it: a page that ends inside the setup packet, one
// that holds only a piece of it (no packet ends there: no granule position) and one that
// ends it. Page 2 then continues a packet, page 3 too, and page 4 starts afresh.
Pages Base() {
  Pages link = Split(TestSoundBytes("chain_same_long.ogg"));
  const Page headers = link[1];
  size_t comment = 0;  // the segment that ends the comment packet
  while (headers.Lacing(comment) == 255) ++comment;
  const size_t n = headers.Segments();
  Pages pages = {link[0], Part(headers, 0, comment + 3), Part(headers, comment + 3, comment + 6),
                 Part(headers, comment + 6, n)};
  pages.insert(pages.end(), link.begin() + 2, link.end());
  for (size_t i = 1; i < SecondLink(pages); ++i) {
    pages[i].SetNumber(static_cast<uint32_t>(i));
    pages[i].Seal();
  }
  return pages;
}

struct Damage {
  const char* what;
  std::function<std::string(Pages)> make;
  bool structure = true;  // refused by the walk over the pages, not by what they say
};

// Every shape refused; the pages changed are sealed again unless the damage is a bad
// checksum, so that only the structure is wrong.
const std::vector<Damage>& Damages() {
  static const std::vector<Damage> all = {
      {"junk before the first page", [](Pages p) { return "junk" + Join(p); }},
      {"junk between two pages",
       [](Pages p) {
         p[5].bytes = "junk" + p[5].bytes;
         return Join(p);
       }},
      {"a header page whose checksum fails (before the link's first granule position)",
       [](Pages p) {
         p[2].bytes.back() ^= 1;
         return Join(p);
       }},
      {"an audio page whose checksum fails",
       [](Pages p) {
         p[6].bytes.back() ^= 1;
         return Join(p);
       }},
      {"no first page", [](Pages p) {
         p.erase(p.begin());
         return Join(p);
       }},
      {"a page of the link marked as a first page",
       [](Pages p) {
         p[5].SetFlags(p[5].Flags() | 2);
         p[5].Seal();
         return Join(p);
       }},
      {"a page of another serial number inside a link",
       [](Pages p) {
         p.insert(p.begin() + 5, p[SecondLink(p) + 3]);
         return Join(p);
       }},
      {"the first link's serial number used again after the second link",
       [](Pages p) {
         const Pages first(p.begin(), p.begin() + static_cast<long>(SecondLink(p)));
         return Join(p) + Join(first);
       }},
      {"a link that starts before the last one ended",
       [](Pages p) {
         Page& last = p[SecondLink(p) - 1];
         last.SetFlags(last.Flags() & ~4);
         last.Seal();
         return Join(p);
       }},
      {"a sequence number skipped", [](Pages p) {
         p.erase(p.begin() + 5);
         return Join(p);
       }},
      {"a page repeated", [](Pages p) {
         p.insert(p.begin() + 5, p[5]);
         return Join(p);
       }},
      {"a page that continues a packet not flagged as continued",
       [](Pages p) {
         p[2].SetFlags(p[2].Flags() & ~1);
         p[2].Seal();
         return Join(p);
       }},
      {"a page that starts afresh flagged as continued",
       [](Pages p) {
         p[4].SetFlags(p[4].Flags() | 1);
         p[4].Seal();
         return Join(p);
       }},
      {"a granule position going backwards",
       [](Pages p) {
         p[5].SetGranule(p[4].Granule() - 1);
         p[5].Seal();
         return Join(p);
       }},
      {"no granule position on a page where a packet ends",
       [](Pages p) {
         p[5].SetGranule(-1);
         p[5].Seal();
         return Join(p);
       }},
      {"a granule position on a page where no packet ends",
       [](Pages p) {
         p[2].SetGranule(0);
         p[2].Seal();
         return Join(p);
       }},
      {"a link's last page empty, so with no granule position",
       [](Pages p) {
         Page last{p.back().bytes.substr(0, 27)};
         last.bytes[26] = 0;
         last.SetFlags(4);
         last.SetGranule(-1);
         last.SetNumber(p.back().Number() + 1);
         last.Seal();
         p.back().SetFlags(0);
         p.back().Seal();
         p.push_back(last);
         return Join(p);
       }},
      {"the first audio page of version 1",
       [](Pages p) {
         p[4].bytes[4] = 1;
         p[4].Seal();
         return Join(p);
       }},
      {"a link's last granule position past any length a 64-bit count of bytes can hold",
       [](Pages p) {
         Page& last = p[SecondLink(p) - 1];
         last.SetGranule(INT64_MAX);
         last.Seal();
         return Join(p);
       },
       false},
      {"cut short inside the second link's header pages",
       [](Pages p) { return Join(Pages(p.begin(), p.begin() + static_cast<long>(SecondLink(p)) + 1)); }},
      {"what a fuzz run found: a third link whose header packets libvorbis cannot read",
       [](Pages) {
         return ReadFile(std::string(QUARLO_FUZZ_CORPUS_DIR) + "/sound/finding-unreadable-headers");
       }},
      {"what a fuzz run found: a setup header whose codebooks libvorbis cannot build",
       [](Pages) {
         return ReadFile(std::string(QUARLO_FUZZ_CORPUS_DIR) + "/sound/finding-codebook-setup");
       }},
      {"what a fuzz run found: bad pages, a link with no end, the first serial again",
       [](Pages) {
         return ReadFile(std::string(QUARLO_FUZZ_CORPUS_DIR) + "/sound/finding-damaged-chain.ogg");
       }},
  };
  return all;
}

bool Walked(const std::string& file) {
  OggPageWalk walk;
  walk.Take(file.data(), file.size());
  return walk.Accepted();
}

// Loads the file as "in.ogg", plays it from its start looping, mixes past its end, then
// restarts it elsewhere and mixes again, stepping the worker of a streamed one in between,
// and releases it. The mix of its first fifth of a second.
Mix PlayAround(Runtime& rt, const std::string& file, double* len = nullptr) {
  WriteFile(rt / "Res/in.ogg", file);
  TestStr name(u"in.ogg");
  SndRef s(LoadSnd(nullptr, name));
  if (len) *len = LenSnd(s.get());
  if (s->streaming) StepSndWorker(s.get());
  PlaySnd(s.get(), 0, true, 0);
  if (s->streaming) StepSndWorker(s.get());
  const Mix first = Stepped::Next(Stepped::Frames(0.2));
  for (int i = 0; i < 60; ++i) {  // twelve seconds: round the loop at least once
    Stepped::Next(Stepped::Frames(0.2));
    if (s->streaming) StepSndWorker(s.get());
  }
  const double again = s->streaming ? LenSnd(s.get()) / 2 : 0.0;
  PlaySnd(s.get(), again, true, s->streaming ? LenSnd(s.get()) / 3 : 0.0);
  for (int i = 0; i < 30; ++i) {
    Stepped::Next(Stepped::Frames(0.2));
    if (s->streaming) StepSndWorker(s.get());
  }
  return first;
}

TEST(DamagedOgg, EachDamagedPageStructureIsRefusedWith1000AndTheName) {
  Stepped st;
  std::filesystem::create_directories(st.rt() / "Res");
  ASSERT_TRUE(Walked(Join(Base())));
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    const std::string file = d.make(Base());
    EXPECT_NE(Walked(file), d.structure);
    // Played as a taken file would be, had it been taken: that is where libvorbisfile seeks.
    const auto raised = Catch([&] { PlayAround(st.rt(), file); });
    if (!raised) {
      ADD_FAILURE() << "taken and played";
      continue;
    }
    EXPECT_EQ(raised->code, ErrCode::BadArg);
    EXPECT_EQ(raised->text, u"in.ogg");
  }
}

// The base file and the shapes that stay as they were: bytes after the last page, whatever
// they are, and a file that ends inside its last link, between pages or inside one.
TEST(DamagedOgg, WellFormedFilesAndFilesCutShortLoadPlayLoopRestartAndRelease) {
  Stepped st;
  std::filesystem::create_directories(st.rt() / "Res");
  const std::string base = Join(Base());
  const Pages pages = Base();
  struct Kept {
    const char* what;
    std::string file;
  };
  const std::vector<Kept> kept = {
      {"the base file", base},
      {"sixteen bytes after the last page", base + std::string(16, '\x7F')},
      {"a page after the last one whose checksum fails",
       base + pages[5].bytes.substr(0, pages[5].bytes.size() - 1) + "!"},
      {"cut short between pages", Join(Pages(pages.begin(), pages.end() - 2))},
      {"cut short inside a page", base.substr(0, base.size() - 2000)},
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.what);
    EXPECT_TRUE(Walked(k.file));
    double len = 0;
    const Mix first = PlayAround(st.rt(), k.file, &len);
    EXPECT_NEAR(first.ToneHz(Stepped::kRate), 440.0, 15.0);
    EXPECT_GT(len, 6.0);  // the second link's pages that are there play too
    EXPECT_LE(len, 9.0);
  }
}

// Sounds made by other encoders than the build's own: every one of a sound theme's files.
TEST(DamagedOgg, FilesOfOtherEncodersAreTakenAndPlay) {
  Stepped st;
  std::filesystem::create_directories(st.rt() / "Res");
  int played = 0;
  for (const auto& e : std::filesystem::directory_iterator("/usr/share/sounds/freedesktop/stereo")) {
    if (e.path().extension() != ".oga") continue;
    SCOPED_TRACE(e.path().string());
    const std::string file = ReadFile(e.path().string());
    EXPECT_TRUE(Walked(file));
    double len = 0;
    PlayAround(st.rt(), file, &len);
    EXPECT_GT(len, 0.0);
    ++played;
  }
  EXPECT_GT(played, 10);
}

// The walk takes the file in pieces of any size as it takes it whole.
TEST(DamagedOgg, TheWalkDecidesTheSameWhateverPiecesTheBytesComeIn) {
  for (const std::string& file : {Join(Base()), Damages()[3].make(Base()), Damages()[7].make(Base())}) {
    const bool whole = Walked(file);
    for (size_t piece : {size_t{1}, size_t{27}, size_t{4096}}) {
      OggPageWalk walk;
      for (size_t at = 0; at < file.size(); at += piece) {
        walk.Take(file.data() + at, std::min(piece, file.size() - at));
      }
      EXPECT_EQ(walk.Accepted(), whole) << piece;
    }
  }
}

}  // namespace
}  // namespace quarlo::test
