// The decoder of sound resources: libvorbisfile over a resource stream. Neither the
// decoder nor its callbacks can carry an exception, so the callbacks report failures the
// way libvorbisfile reads them and the close failure is raised after ov_clear returns.
#include "sound/ogg.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "file/stream.h"
#include "platform/fp.h"
#include "quarlo/exports_decl.h"
#include "sound/ogg_pages.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

constexpr size_t kFromDecoder = SIZE_MAX;

struct OggDecoder {
  OggVorbis_File file;
  Stream* stream = nullptr;
  bool closeFailed = false;  // the stream was still referenced when the decoder closed it
  bool ended = false;        // the data gave nothing even from the loop point
  // A loop section shorter than a second, from loopFrom to the end, decoded once: going
  // back for every pass of a section of a few frames would cost a seek each.
  std::vector<uint8_t> loop;
  int64_t loopFrom = -1;
  size_t loopAt = kFromDecoder;  // where in it the output goes on, while it is replayed
  int64_t seeks = 0;
};

size_t OggReadProc(void* ptr, size_t size, size_t count, void* source) noexcept {
  auto* d = static_cast<OggDecoder*>(source);
  if (size == 0 || count == 0) return 0;
  size_t n = 0;
  if (__builtin_mul_overflow(size, count, &n) || n > static_cast<size_t>(INT64_MAX)) n = INT64_MAX;
  try {
    return static_cast<size_t>(ReadStreamRaw(d->stream, ptr, static_cast<int64_t>(n))) / size;
  } catch (...) {
    errno = EIO;  // a read of 0 bytes with errno set is a read error to the decoder
    return 0;
  }
}

int OggSeekProc(void* source, ogg_int64_t offset, int origin) noexcept {
  auto* d = static_cast<OggDecoder*>(source);
  try {
    SeekStream(d->stream, offset, origin);
    return 0;
  } catch (...) {
    return -1;
  }
}

int OggCloseProc(void* source) noexcept {
  auto* d = static_cast<OggDecoder*>(source);
  if (!d->stream) return 0;
  try {
    ReleaseHeld(d->stream);
  } catch (...) {
    d->closeFailed = true;
    d->stream = nullptr;
  }
  return 0;
}

long OggTellProc(void* source) noexcept {
  auto* d = static_cast<OggDecoder*>(source);
  try {
    return static_cast<long>(TellStream(d->stream));
  } catch (...) {
    return -1;
  }
}

constexpr ov_callbacks kCallbacks = {OggReadProc, OggSeekProc, OggCloseProc, OggTellProc};

void FreeState(OggDecoder* d) {
  d->~OggDecoder();
  FreeBlock(d);
}

// Every link of a chained file is played in the first link's format, so a link of another
// rate or channel count would play at the wrong pitch and length: such a file is refused.
// libvorbisfile opens a chain past its first link when that link's samples are all on one
// page, so a chain is taken back to its first sample frame.
bool ChainPlaysWhole(OggVorbis_File* file) {
  const long links = ov_streams(file);
  const vorbis_info* first = ov_info(file, 0);
  for (long link = 1; link < links; ++link) {
    const vorbis_info* info = ov_info(file, static_cast<int>(link));
    if (!info || info->rate != first->rate || info->channels != first->channels) return false;
  }
  return links == 1 || ov_pcm_seek(file, 0) == 0;
}

}  // namespace

bool OpenOgg(Str* name, int64_t* channels, int64_t* rate, int64_t* bits, int64_t* totalBytes,
             void** decoder, FreeDecoderFn* freeDecoder, DecodeFn* decode) {
  auto* d = new (AllocTagged(sizeof(OggDecoder), nullptr)) OggDecoder{};
  d->stream = LoadPackStream(nullptr, name);
  if (!d->stream) {
    FreeState(d);
    return true;
  }
  platform::FpDefaultScope fp;
  // A failed open leaves the stream to us; a cleared decoder has closed it. A damaged page
  // structure that libvorbisfile cannot seek in safely is refused before it reads a byte.
  if (!OggPagesReadable(d->stream) || ov_open_callbacks(d, &d->file, nullptr, 0, kCallbacks) < 0) {
    ReleaseHeld(d->stream);
    FreeState(d);
    return true;
  }
  const vorbis_info* info = ov_info(&d->file, -1);
  const ogg_int64_t frames = ov_pcm_total(&d->file, -1);
  // The length comes from the last page's granule position, which a damaged file may set
  // to anything: one whose bytes a 64-bit count cannot hold is refused.
  int64_t bytes = 0;
  if (!ov_seekable(&d->file) || !info || frames < 0 ||
      __builtin_mul_overflow(frames, int64_t{info->channels} * 2, &bytes) ||
      !ChainPlaysWhole(&d->file)) {
    ov_clear(&d->file);
    const bool closeFailed = d->closeFailed;
    FreeState(d);
    if (closeFailed) ThrowErr(ErrCode::Internal);
    return true;
  }
  *channels = info->channels;
  *rate = info->rate;
  *bits = 16;
  *totalBytes = bytes;
  *decoder = d;
  *freeDecoder = FreeOgg;
  *decode = DecodeOgg;
  return false;
}

void FreeOgg(void* decoder) {
  auto* d = static_cast<OggDecoder*>(decoder);
  {
    platform::FpDefaultScope fp;
    ov_clear(&d->file);
  }
  const bool closeFailed = d->closeFailed;
  FreeState(d);
  if (closeFailed) ThrowErr(ErrCode::Internal);
}

namespace {

// Reads up to n bytes from where the decoder is; the bytes read.
int64_t ReadPcm(OggDecoder* d, uint8_t* dst, int64_t n) {
  int64_t got = 0;
  while (got < n) {
    int section = 0;
    const int64_t left = n - got;
    const int want = left < INT_MAX ? static_cast<int>(left) : INT_MAX;
    const long r = ov_read(&d->file, reinterpret_cast<char*>(dst + got), want, 0, 2, 1, &section);
    if (r <= 0) break;
    got += r;
  }
  return got;
}

// At the end of the data: a loop section shorter than a second is decoded into memory (once
// for its loop point) and replayed from there. False for a longer section, or one that
// gives nothing.
bool ReplaySection(OggDecoder* d, int64_t loopPos) {
  if (loopPos != d->loopFrom || d->loop.empty()) {
    const vorbis_info* info = ov_info(&d->file, -1);
    const ogg_int64_t total = ov_pcm_total(&d->file, -1);
    if (!info || loopPos < 0 || loopPos >= total || total - loopPos >= info->rate) return false;
    try {
      d->loop.resize(static_cast<size_t>((total - loopPos) * info->channels * 2));
    } catch (const std::bad_alloc&) {
      return false;  // then it is decoded every pass
    }
    ++d->seeks;
    d->loopFrom = -1;
    if (ov_pcm_seek(&d->file, loopPos) != 0) return false;
    d->loop.resize(static_cast<size_t>(ReadPcm(d, d->loop.data(), static_cast<int64_t>(d->loop.size()))));
    if (d->loop.empty()) return false;
    d->loopFrom = loopPos;
  }
  d->loopAt = 0;
  return true;
}

}  // namespace

void DecodeOgg(void* decoder, uint8_t* dst, int64_t n, int64_t loopPos) {
  auto* d = static_cast<OggDecoder*>(decoder);
  platform::FpDefaultScope fp;
  bool seeked = false;
  while (n > 0 && !d->ended) {
    if (d->loopAt != kFromDecoder) {
      if (loopPos != d->loopFrom) {
        d->loopAt = kFromDecoder;  // the decoder stands at the data's end: back to loopPos
        continue;
      }
      const size_t take = std::min(static_cast<size_t>(n), d->loop.size() - d->loopAt);
      std::memcpy(dst, d->loop.data() + d->loopAt, take);
      dst += take;
      n -= static_cast<int64_t>(take);
      d->loopAt = (d->loopAt + take) % d->loop.size();
      continue;
    }
    const int64_t r = ReadPcm(d, dst, n);
    if (r > 0) {
      dst += r;
      n -= r;
      seeked = false;
      continue;
    }
    // Nothing even right after going back: damaged data, or a loop point past the end.
    if (seeked) {
      d->ended = true;
      break;
    }
    if (ReplaySection(d, loopPos)) continue;
    ++d->seeks;
    ov_pcm_seek(&d->file, loopPos);  // -1 is refused: then the next read tells
    seeked = true;
  }
  if (n > 0) std::memset(dst, 0, static_cast<size_t>(n));
}

// A restart: the data may give sound again from here, even after it had ended.
void SeekOgg(void* decoder, int64_t frame) {
  auto* d = static_cast<OggDecoder*>(decoder);
  platform::FpDefaultScope fp;
  ++d->seeks;
  d->loopAt = kFromDecoder;
  d->ended = false;
  ov_pcm_seek(&d->file, frame);
}

int64_t OggSeeks(void* decoder) { return static_cast<OggDecoder*>(decoder)->seeks; }

Stream* OggStream(void* decoder) { return static_cast<OggDecoder*>(decoder)->stream; }

}  // namespace quarlo
