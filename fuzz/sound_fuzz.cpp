// Ogg Vorbis sounds through LoadSnd, played as a program plays them: short and streamed
// sounds, looping and once, from a start and a loop point, at a frequency, pan and volume,
// and played a second time, all read from the input's last 16 bytes (junk after the last
// page, which the decoder skips, so the seeds are plain sound files). The device's mix and
// the streaming worker's refills are run here, one step after another: no thread and no
// clock decides what an input does.
//
// A byte changed inside a page breaks its checksum, and such a page is dropped, or the file
// refused, before what it holds is looked at. So the target has a mutator of its own that
// works on whole pages: it duplicates, drops, swaps and moves pages, splices pages from
// another input, changes a page's serial number, sequence number, flags, granule position,
// version or a lacing value, or its body's bytes, and then writes the checksums of the
// pages it changed again; now and then it leaves one wrong on purpose. The rest of the time
// it changes bytes as libFuzzer does, over the whole input or only over the 16 bytes that
// say how the sound is played.
#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "platform/audio.h"
#include "sound/mixer.h"
#include "sound/sound.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr uint32_t kRate = 44100;
constexpr int64_t kMostFramesAStep = kRate / 2;
int16_t mixed[2 * kMostFramesAStep];

// The last 16 bytes of the input, little-endian.
struct Play {
  uint8_t flags;       // 1 loop (short sounds), 2 arguments as they come, 4 play again, 8 stop
  uint8_t rounds;      // mixes, each followed by a worker's step
  uint16_t start;      // of the length, in 65536ths
  uint16_t loopStart;  // likewise
  uint16_t freq;       // factor in 8192ths
  int16_t pan;         // in 16384ths
  uint16_t againStart, againLoopStart;
  uint8_t volume;      // in 128ths
  uint8_t frames;      // mixed a round, in 256ths of a second's frames at most
};
static_assert(sizeof(Play) == 16);

Play ReadPlay(const uint8_t* data, size_t size) {
  Play p{};
  if (size >= sizeof p) std::memcpy(&p, data + size - sizeof p, sizeof p);
  return p;
}

// Within the sound's checks unless the input asks for its arguments as they come.
void Start(quarlo::SndData* s, const Play& p, uint16_t start, uint16_t loopStart) {
  const double len = LenSnd(s);
  const bool raw = p.flags & 2;
  const bool loop = s->streaming || (p.flags & 1) || (raw && (loopStart & 1));
  double from = len * start / 65536.0;
  double loopFrom = loop && (s->streaming || raw) ? len * loopStart / 65536.0 : 0.0;
  if (raw) {
    from = (start & 0x8000) ? -from : from * 2;
    loopFrom = (loopStart & 0x8000) ? -loopFrom : loopFrom * 2;
  }
  PlaySnd(s, from, loop, loopFrom);
}

void Run(quarlo::SndData* s, const Play& p, int rounds) {
  int64_t sleep = 0;
  for (int i = 0; i < rounds; ++i) {
    // As much as plays while the worker sleeps, or less.
    const int64_t asked = (int64_t{p.frames} + 1) * kMostFramesAStep / 256;
    const int64_t frames = std::clamp<int64_t>(
        sleep > 0 ? std::min(asked, sleep * kRate / 1'000'000) : asked, 1, kMostFramesAStep);
    quarlo::mixer::MixInto(mixed, static_cast<uint32_t>(frames), kRate);
    if (s->streaming) sleep = quarlo::StepSndWorker(s);
  }
}

// The input as pages: each Ogg page whole (capture pattern, 27-byte header, segment table and
// body, whatever its checksum), and the bytes between pages that are not one as they come.
// Bytes after the last page (the play bytes of the seeds) are the tail, kept at the end.
constexpr size_t kPageHeader = 27;
// Offsets in the header.
constexpr size_t kVersion = 4, kFlags = 5, kGranule = 6, kSerial = 14, kSequence = 18,
                 kChecksum = 22, kSegments = 26;

struct Piece {
  std::vector<uint8_t> bytes;
  bool page = false;
  bool changed = false;  // its checksum is written again
  bool spoiled = false;  // its checksum is left wrong
};

// Writes the page's checksum as libogg computes it.
void SealPage(std::vector<uint8_t>& page) {
  const size_t header = kPageHeader + page[kSegments];
  ogg_page p{page.data(), static_cast<long>(header), page.data() + header,
             static_cast<long>(page.size() - header)};
  ogg_page_checksum_set(&p);
}

uint64_t GetLe(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

void PutLe(std::vector<uint8_t>& b, size_t at, int bytes, uint64_t v) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> 8 * i);
}

// A generator of numbers made from libFuzzer's seed alone (splitmix64).
class Rng {
 public:
  explicit Rng(unsigned seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // From 0 to n - 1; n > 0.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  bool OneIn(size_t n) { return Below(n) == 0; }

 private:
  uint64_t state_;
};

struct Pages {
  std::vector<Piece> pieces;
  std::vector<uint8_t> tail;

  Pages(const uint8_t* data, size_t size) {
    size_t loose = 0;  // the first byte not yet in a piece
    size_t at = 0;
    while (at + kPageHeader <= size) {
      const void* found = memmem(data + at, size - at, "OggS", 4);
      if (!found) break;
      const size_t start = static_cast<const uint8_t*>(found) - data;
      size_t end = start + kPageHeader;
      if (end > size) break;
      const size_t segments = data[start + kSegments];
      end += segments;
      if (end <= size) {
        for (size_t i = 0; i < segments; ++i) end += data[start + kPageHeader + i];
      }
      if (end > size) {
        at = start + 1;
        continue;
      }
      if (start > loose) pieces.push_back({{data + loose, data + start}});
      pieces.push_back({{data + start, data + end}, true});
      at = loose = end;
    }
    tail.assign(data + loose, data + size);
  }

  std::vector<size_t> PageIndices() const {
    std::vector<size_t> pages;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].page) pages.push_back(i);
    }
    return pages;
  }

  size_t Size() const {
    size_t n = tail.size();
    for (const Piece& p : pieces) n += p.bytes.size();
    return n;
  }

  // Writes the checksums of the pages changed and spoils those to be spoiled, then the
  // bytes to out, which has room for Size().
  size_t Write(uint8_t* out, Rng& rng) {
    size_t n = 0;
    for (Piece& p : pieces) {
      if (p.changed) SealPage(p.bytes);
      if (p.spoiled) {
        PutLe(p.bytes, kChecksum, 4, GetLe(p.bytes, kChecksum, 4) ^ (1 + rng.Below(0xffffffffu)));
      }
      std::memcpy(out + n, p.bytes.data(), p.bytes.size());
      n += p.bytes.size();
    }
    if (!tail.empty()) std::memcpy(out + n, tail.data(), tail.size());
    return n + tail.size();
  }
};

enum class Change { Duplicate, Drop, Swap, Move, Serial, Sequence, Flags, Granule, Version,
                    Lacing, Body, Spoil, Count };

// One change to a page or to the order of pages; false when the input has no page it fits.
bool ChangePages(Pages& in, Rng& rng) {
  const std::vector<size_t> pages = in.PageIndices();
  if (pages.empty()) return false;
  std::vector<Piece>& pieces = in.pieces;
  const size_t i = pages[rng.Below(pages.size())];
  const std::vector<uint8_t>& other = pieces[pages[rng.Below(pages.size())]].bytes;
  std::vector<uint8_t>& b = pieces[i].bytes;
  switch (static_cast<Change>(rng.Below(static_cast<size_t>(Change::Count)))) {
    case Change::Duplicate: {
      Piece copy = pieces[i];
      const size_t to = rng.OneIn(2) ? i + 1 : rng.Below(pieces.size() + 1);
      pieces.insert(pieces.begin() + static_cast<ptrdiff_t>(to), std::move(copy));
      return true;
    }
    case Change::Drop:
      if (pages.size() < 2) return false;
      pieces.erase(pieces.begin() + static_cast<ptrdiff_t>(i));
      return true;
    case Change::Swap: {
      const size_t j = pages[rng.Below(pages.size())];
      if (i == j) return false;
      std::swap(pieces[i], pieces[j]);
      return true;
    }
    case Change::Move: {
      Piece moved = std::move(pieces[i]);
      pieces.erase(pieces.begin() + static_cast<ptrdiff_t>(i));
      const size_t to = rng.Below(pieces.size() + 1);
      if (to == i) return false;
      pieces.insert(pieces.begin() + static_cast<ptrdiff_t>(to), std::move(moved));
      return true;
    }
    case Change::Serial: {
      // Another page's serial number, a bit flipped, or any; on this page alone or on every
      // page of its serial from here on.
      const uint64_t old = GetLe(b, kSerial, 4);
      const uint64_t choices[] = {GetLe(other, kSerial, 4), old ^ (1u << rng.Below(32)), rng.Next()};
      const uint64_t serial = choices[rng.Below(3)];
      const bool rest = rng.OneIn(2);
      for (size_t k = i; k < pieces.size(); ++k) {
        Piece& p = pieces[k];
        if (!p.page || GetLe(p.bytes, kSerial, 4) != old) continue;
        PutLe(p.bytes, kSerial, 4, serial);
        p.changed = true;
        if (!rest) break;
      }
      return true;
    }
    case Change::Sequence: {
      const uint64_t old = GetLe(b, kSequence, 4);
      const uint64_t choices[] = {old + 1, old - 1, 0, GetLe(other, kSequence, 4), rng.Next()};
      PutLe(b, kSequence, 4, choices[rng.Below(5)]);
      break;
    }
    case Change::Flags:
      // Continued, first or last page; now and then flags that mean nothing.
      b[kFlags] = static_cast<uint8_t>(rng.OneIn(8) ? rng.Next() : b[kFlags] ^ (1u << rng.Below(3)));
      break;
    case Change::Granule: {
      const uint64_t old = GetLe(b, kGranule, 8);
      const uint64_t choices[] = {~0ull, 0, old + rng.Below(4096), old - rng.Below(4096),
                                  GetLe(other, kGranule, 8), old * 2, rng.Next(),
                                  uint64_t{INT64_MAX}, uint64_t{1} << 63};
      PutLe(b, kGranule, 8, choices[rng.Below(std::size(choices))]);
      break;
    }
    case Change::Version:
      b[kVersion] = static_cast<uint8_t>(rng.OneIn(4) ? rng.Next() : b[kVersion] == 0);
      break;
    case Change::Lacing: {
      // The body grows or shrinks with the segment, so the page stays whole: packets are
      // cut or joined.
      const size_t segments = b[kSegments];
      if (segments == 0) return false;
      const size_t k = rng.Below(segments);
      const size_t old = b[kPageHeader + k];
      const size_t choices[] = {0, 255, old + 1, old - 1, rng.Below(256)};
      const size_t lace = std::min<size_t>(choices[rng.Below(5)], 255);
      size_t end = kPageHeader + segments;
      for (size_t s = 0; s <= k; ++s) end += b[kPageHeader + s];
      b[kPageHeader + k] = static_cast<uint8_t>(lace);
      if (lace < old) {
        b.erase(b.begin() + static_cast<ptrdiff_t>(end - (old - lace)), b.begin() + static_cast<ptrdiff_t>(end));
      } else {
        std::vector<uint8_t> more(lace - old);
        for (uint8_t& m : more) m = static_cast<uint8_t>(rng.Next());
        b.insert(b.begin() + static_cast<ptrdiff_t>(end), more.begin(), more.end());
      }
      break;
    }
    case Change::Body: {
      const size_t start = kPageHeader + b[kSegments];
      const size_t len = b.size() - start;
      if (len == 0) return false;
      std::vector<uint8_t> body(b.begin() + static_cast<ptrdiff_t>(start), b.end());
      const size_t kept = LLVMFuzzerMutate(body.data(), len, len);
      std::copy_n(body.begin(), std::min(kept, len), b.begin() + static_cast<ptrdiff_t>(start));
      break;
    }
    case Change::Spoil:
      pieces[i].spoiled = true;
      return true;
    case Change::Count:
      return false;
  }
  pieces[i].changed = true;
  return true;
}

// The 16 play bytes after the last page changed as libFuzzer changes bytes, or put there
// when the input has none.
size_t ChangePlay(Pages& in, uint8_t* data, size_t size, size_t maxSize, Rng& rng) {
  if (in.tail.size() >= sizeof(Play)) {
    uint8_t play[sizeof(Play)];
    std::memcpy(play, data + size - sizeof play, sizeof play);
    const size_t kept = LLVMFuzzerMutate(play, sizeof play, sizeof play);
    std::memcpy(data + size - sizeof play, play, std::min(kept, sizeof play));
    return size;
  }
  if (size + sizeof(Play) > maxSize) return 0;
  for (size_t i = 0; i < sizeof(Play); ++i) data[size + i] = static_cast<uint8_t>(rng.Next());
  return size + sizeof(Play);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quarlo::fuzz::StartRuntime(false);
  // This thread mixes and refills; the device and the workers do nothing by themselves.
  quarlo::platform::audio::PauseDevice(true);
  quarlo::SetSndWorkersStepped(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarlo::fuzz;
  const Play p = ReadPlay(data, size);
  Input([&] {
    WithResource("in.ogg", data, size, [&](quarlo::Str* name) {
      Held snd(LoadSnd(nullptr, name));
      quarlo::SndData* s = snd.get();
      if (!s) return;
      if (s->streaming) quarlo::StepSndWorker(s);  // the first fill
      FreqSnd(s, p.freq / 8192.0);
      PanSnd(s, p.pan / 16384.0);
      VolumeSnd(s, p.volume / 128.0);
      const int rounds = p.rounds % 16 + 1;
      Start(s, p, p.start, p.loopStart);
      Run(s, p, rounds);
      if (p.flags & 8) StopSnd(s);
      if (p.flags & 4) {
        Start(s, p, p.againStart, p.againLoopStart);
        Run(s, p, rounds);
      }
      ChkPlayingSnd(s);
      PosSnd(s);
    });
  });
  return 0;
}

// A quarter of the time the whole input is changed as libFuzzer changes bytes, an eighth of
// the time only its play bytes, else one to three changes to its pages. Inputs without a
// page get libFuzzer's changes alone.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned seed) {
  Rng rng(seed);
  Pages in(data, size);
  const size_t way = rng.Below(8);
  if (in.PageIndices().empty() || way < 2) return LLVMFuzzerMutate(data, size, maxSize);
  if (way == 2) return ChangePlay(in, data, size, maxSize, rng);
  const int changes = rng.OneIn(4) ? 2 + static_cast<int>(rng.Below(2)) : 1;
  bool changed = false;
  for (int c = 0; c < changes; ++c) {
    Pages before = in;
    if (!ChangePages(in, rng)) continue;
    if (in.Size() > maxSize) {
      in = std::move(before);
      continue;
    }
    changed = true;
  }
  if (!changed) return LLVMFuzzerMutate(data, size, maxSize);
  return in.Write(data, rng);
}

// A page or a run of pages of the second input (a whole link, now and then), put between
// pages of the first or in place of some of them.
extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1,
                                            const uint8_t* data2, size_t size2, uint8_t* out,
                                            size_t maxOutSize, unsigned seed) {
  Rng rng(seed);
  Pages into(data1, size1);
  const Pages from(data2, size2);
  const std::vector<size_t> pages = from.PageIndices();
  if (pages.empty()) return 0;
  const size_t first = rng.Below(pages.size());
  size_t count = 1 + rng.Below(std::min<size_t>(pages.size() - first, 4));
  if (rng.OneIn(4)) {
    const uint64_t serial = GetLe(from.pieces[pages[first]].bytes, kSerial, 4);
    count = 1;
    while (first + count < pages.size() &&
           GetLe(from.pieces[pages[first + count]].bytes, kSerial, 4) == serial) {
      ++count;
    }
  }
  std::vector<Piece>& pieces = into.pieces;
  const size_t at = rng.Below(pieces.size() + 1);
  const size_t replaced = rng.OneIn(2) ? rng.Below(std::min<size_t>(pieces.size() - at, 4) + 1) : 0;
  pieces.erase(pieces.begin() + static_cast<ptrdiff_t>(at),
               pieces.begin() + static_cast<ptrdiff_t>(at + replaced));
  size_t size = into.Size();
  if (size > maxOutSize) return 0;
  size_t taken = 0;
  for (; taken < count; ++taken) {
    const Piece& p = from.pieces[pages[first + taken]];
    if (size + p.bytes.size() > maxOutSize) break;
    size += p.bytes.size();
  }
  if (taken == 0 && replaced == 0) return 0;
  for (size_t k = 0; k < taken; ++k) {
    pieces.insert(pieces.begin() + static_cast<ptrdiff_t>(at + k), from.pieces[pages[first + k]]);
  }
  return into.Write(out, rng);
}
