// The decoder of sound resources: libvorbisfile over a resource stream. Neither the
// decoder nor its callbacks can carry an exception, so the callbacks report failures the
// way libvorbisfile reads them and the close failure is raised after ov_clear returns.
#include "sound/ogg.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "file/stream.h"
#include "platform/fp.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

struct OggDecoder {
  OggVorbis_File file;
  Stream* stream = nullptr;
  bool closeFailed = false;  // the stream was still referenced when the decoder closed it
  bool ended = false;        // the data gave nothing even from the loop point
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
  // A failed open leaves the stream to us; a cleared decoder has closed it.
  if (ov_open_callbacks(d, &d->file, nullptr, 0, kCallbacks) < 0) {
    ReleaseHeld(d->stream);
    FreeState(d);
    return true;
  }
  const vorbis_info* info = ov_info(&d->file, -1);
  const ogg_int64_t frames = ov_pcm_total(&d->file, -1);
  if (!ov_seekable(&d->file) || !info || frames < 0 || !ChainPlaysWhole(&d->file)) {
    ov_clear(&d->file);
    const bool closeFailed = d->closeFailed;
    FreeState(d);
    if (closeFailed) ThrowErr(ErrCode::Internal);
    return true;
  }
  *channels = info->channels;
  *rate = info->rate;
  *bits = 16;
  *totalBytes = frames * info->channels * 2;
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

void DecodeOgg(void* decoder, uint8_t* dst, int64_t n, int64_t loopPos) {
  auto* d = static_cast<OggDecoder*>(decoder);
  platform::FpDefaultScope fp;
  bool seeked = false;
  while (n > 0 && !d->ended) {
    int section = 0;
    const int want = n < INT_MAX ? static_cast<int>(n) : INT_MAX;
    const long r = ov_read(&d->file, reinterpret_cast<char*>(dst), want, 0, 2, 1, &section);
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
    ov_pcm_seek(&d->file, loopPos);  // -1 is refused: then the next read tells
    seeked = true;
  }
  if (n > 0) std::memset(dst, 0, static_cast<size_t>(n));
}

void SeekOgg(void* decoder, int64_t frame) {
  auto* d = static_cast<OggDecoder*>(decoder);
  platform::FpDefaultScope fp;
  ov_pcm_seek(&d->file, frame);
}

Stream* OggStream(void* decoder) { return static_cast<OggDecoder*>(decoder)->stream; }

}  // namespace quarlo
