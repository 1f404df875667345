// Sounds: LoadSnd decodes a short Ogg Vorbis resource whole into its buffer, or streams a
// long one through a 2-second buffer; the exports play, stop, query and shape a sound, and
// a master volume scales every live sound.
#include "sound/sound.h"

#include <bit>
#include <cmath>
#include <exception>
#include <new>

#include "platform/audio.h"
#include "platform/failure.h"
#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {


struct SndNode {
  SndNode* next;
  SndData* snd;
};
static_assert(sizeof(SndNode) == 16);

// The live-sound list, between InitSnd and FreeSnd; its head is a dummy node.
SndNode* head = nullptr;
SndNode* tail = nullptr;
double masterVolume = 1.0;

constexpr double kStreamSeconds = 8.0;

// Told from the bits, so that no comparison can trap on a signalling NaN.
bool Finite(double x) { return (std::bit_cast<uint64_t>(x) & 0x7FF0000000000000ULL) != 0x7FF0000000000000ULL; }
bool IsZero(double x) { return (std::bit_cast<uint64_t>(x) & 0x7FFFFFFFFFFFFFFFULL) == 0; }
// 0 <= x < limit, false for NaN.
bool InRange(double x, double limit) { return Finite(x) && std::isgreaterequal(x, 0.0) && std::isless(x, limit); }

// A 32-bit value of x truncated toward zero, when it has one.
bool ToInt32(double x, int32_t* out) {
  if (!Finite(x) || !std::isgreater(x, -2147483649.0) || !std::isless(x, 2147483648.0)) return false;
  *out = static_cast<int32_t>(x);
  return true;
}

bool HasOggName(const Str* name) {
  static constexpr char16_t kExt[] = u".ogg";
  if (name->len <= 4) return false;
  const char16_t* end = StrUnits(name) + name->len - 4;
  for (int i = 0; i < 4; ++i) {
    if (end[i] != kExt[i]) return false;
  }
  return true;
}

SndData* Checked(SndData* snd) {
  if (!snd) ThrowErr(ErrCode::BadArg);
  return snd;
}

void Unlink(SndData* snd) {
  if (!head) return;
  for (SndNode* prev = head; prev->next; prev = prev->next) {
    SndNode* node = prev->next;
    if (node->snd != snd) continue;
    prev->next = node->next;
    if (tail == node) tail = prev;
    FreeBlock(node);
    return;
  }
}

// The half-made sound of a load; a failing load leaves nothing behind.
struct Loading {
  SndData* snd;
  ~Loading() {
    if (!snd) return;
    try {
      ReleaseSnd(snd);
    } catch (...) {
      // A stream still referenced elsewhere stays with that holder.
    }
    snd->~SndData();
    FreeBlock(snd);
  }
};

}  // namespace

void InitSnd() {
  // The mix makes buffers at the device's rate, so it knows the rate before the first call.
  mixer::SetDeviceRate(platform::audio::kRate);
  if (!platform::audio::OpenDevice(&mixer::MixInto)) {
    mixer::SetDeviceRate(0);
    ThrowExplained(ErrCode::InitFail, u"サウンドデバイスの初期化に失敗しました。",
                   "no sound output could be opened", platform::TakeFailure());
  }
  head = tail = new (AllocTagged(sizeof(SndNode), nullptr)) SndNode{nullptr, nullptr};
}

void FreeSnd() {
  for (SndNode* node = head; node;) {
    SndNode* next = node->next;
    // The pack its decoder reads closes with the runtime: the worker stops decoding now.
    if (node->snd) StopSndWorker(node->snd);
    FreeBlock(node);
    node = next;
  }
  head = tail = nullptr;
  platform::audio::CloseDevice();
  mixer::SetDeviceRate(0);
}

void ReleaseSnd(void* self) {
  auto* snd = static_cast<SndData*>(self);
  if (snd->buffer) {
    mixer::Stop(snd->buffer);
    StopSndWorker(snd);
    mixer::ReleaseBuffer(snd->buffer);
  }
  std::exception_ptr closeFailed;
  if (snd->decoder) {
    void* decoder = snd->decoder;
    snd->decoder = nullptr;
    try {
      snd->freeDecoder(decoder);
    } catch (...) {
      closeFailed = std::current_exception();
    }
  }
  Unlink(snd);
  if (closeFailed) std::rethrow_exception(closeFailed);
}

void ApplySndVolume(SndData* snd) {
  const double v = snd->volume;
  if (!Finite(v) || !Finite(masterVolume)) return;  // the device would refuse what comes of it
  const double d = 1.0 - masterVolume * v;
  int32_t hundredths = 0;
  if (ToInt32(-10000.0 * (d * d), &hundredths)) mixer::SetVolume(snd->buffer, hundredths);
}

}  // namespace quarlo

using namespace quarlo;

extern "C" {

SndData* LoadSnd(const TypeInfo* type, Str* name) {
  RequireStarted();
  if (!name) ThrowErr(ErrCode::BadArg);
  Loading load{new (AllocTagged(sizeof(SndData), u"Snd@Load")) SndData{}};
  SndData* snd = load.snd;
  InitLibHeader(&snd->header, type, &ReleaseSnd);

  const char16_t* text = StrUnits(name);
  if (!HasOggName(name)) ThrowErr(ErrCode::BadArg, text);
  int64_t channels = 0, rate = 0, bits = 0, total = 0;
  if (OpenOgg(name, &channels, &rate, &bits, &total, &snd->decoder, &snd->freeDecoder,
              &snd->decode)) {
    ThrowErr(ErrCode::BadArg, text);
  }
  // The buffer takes one or two channels at 100 to 200000 Hz; checked before any arithmetic
  // on the rate.
  if (channels < 1 || channels > 2 || rate < mixer::kFreqMin || rate > mixer::kFreqMax) {
    ThrowErr(ErrCode::Limit, text);
  }
  snd->bytesPerSec = rate * channels * bits / 8;
  snd->len = static_cast<double>(total) / static_cast<double>(snd->bytesPerSec);
  snd->streaming = snd->len >= kStreamSeconds ? 1 : 0;
  const int64_t size = snd->streaming ? 2 * snd->bytesPerSec : total;
  if (size > UINT32_MAX) ThrowErr(ErrCode::Limit, text);

  snd->buffer = mixer::CreateBuffer({static_cast<uint32_t>(channels), static_cast<uint32_t>(rate),
                                     static_cast<uint32_t>(size)});
  if (!snd->buffer) ThrowErr(ErrCode::Limit, text);
  snd->freq = mixer::GetFrequency(snd->buffer);
  snd->loopPos = 0;

  if (snd->streaming) {
    try {
      StartSndWorker(snd);
    } catch (const std::exception&) {
      ThrowErr(ErrCode::Limit, text);
    }
  } else {
    mixer::LockedRange r;
    if (!mixer::Lock(snd->buffer, 0, static_cast<uint32_t>(size), &r)) ThrowErr(ErrCode::Limit, text);
    snd->decode(snd->decoder, static_cast<uint8_t*>(r.ptr1), r.bytes1, -1);
    mixer::Unlock(snd->buffer, r);
    void* decoder = snd->decoder;
    snd->decoder = nullptr;
    snd->thread = nullptr;
    snd->freeDecoder(decoder);
  }

  VolumeSnd(snd, 1.0);

  auto* node = new (AllocTagged(sizeof(SndNode), nullptr)) SndNode{nullptr, snd};
  if (tail) {
    tail->next = node;
    tail = node;
  } else {
    FreeBlock(node);  // no device was started: the buffer could not have been made
  }
  load.snd = nullptr;
  return snd;
}

void PlaySnd(SndData* snd, double start, bool loop, double loopStart) {
  RequireStarted();
  Checked(snd);
  if (!loop && !IsZero(loopStart)) ThrowErr(ErrCode::BadArg);
  if (!snd->streaming && !IsZero(loopStart)) ThrowErr(ErrCode::BadArg);
  if (snd->streaming && !loop) ThrowErr(ErrCode::BadArg);
  if (!InRange(loopStart, snd->len)) ThrowErr(ErrCode::BadArg);
  if (!InRange(start, snd->len)) ThrowErr(ErrCode::BadArg);

  const double rate = static_cast<double>(snd->freq);
  snd->loopPos = loop ? static_cast<int64_t>(loopStart * rate) : -1;
  if (snd->streaming) {
    // A streamed sound starts start seconds into the sound, every time it is played: its
    // worker decodes from there and plays the buffer once both halves are in.
    AskSndRestart(snd, static_cast<int64_t>(start * rate));
    return;
  }
  mixer::SetCurrentPosition(snd->buffer,
                            static_cast<uint32_t>(static_cast<double>(snd->bytesPerSec) * start));
  mixer::Play(snd->buffer, loop);
}

void StopSnd(SndData* snd) {
  RequireStarted();
  CancelSndPlay(Checked(snd));
  mixer::Stop(snd->buffer);
}

// A streamed sound plays from its PlaySnd on, though its worker starts the buffer later.
bool ChkPlayingSnd(SndData* snd) {
  RequireStarted();
  return (mixer::GetStatus(Checked(snd)->buffer) & mixer::kStatusPlaying) != 0 ||
         SndPlayPending(snd);
}

void VolumeSnd(SndData* snd, double volume) {
  RequireStarted();
  Checked(snd)->volume = volume;
  ApplySndVolume(snd);
}

void PanSnd(SndData* snd, double pan) {
  RequireStarted();
  Checked(snd);
  int32_t p = 0;
  if (Finite(pan) && ToInt32(pan * 10000.0, &p)) mixer::SetPan(snd->buffer, p);
}

void FreqSnd(SndData* snd, double factor) {
  RequireStarted();
  Checked(snd);
  if (!Finite(factor)) return;
  const double hz = static_cast<double>(snd->freq) * factor;
  if (std::isgreaterequal(hz, 0.0) && std::isless(hz, 4294967296.0)) {
    // The worker's checks follow the rate the buffer plays at.
    if (mixer::SetFrequency(snd->buffer, static_cast<uint32_t>(hz))) WakeSndWorker(snd);
  }
}

double PosSnd(SndData* snd) {
  RequireStarted();
  Checked(snd);
  return static_cast<double>(mixer::GetCurrentPosition(snd->buffer)) /
         static_cast<double>(snd->bytesPerSec);
}

double LenSnd(SndData* snd) {
  RequireStarted();
  return Checked(snd)->len;
}

double GetMasterVolume() {
  RequireStarted();
  return masterVolume;
}

void SetMasterVolume(double volume) {
  RequireStarted();
  masterVolume = volume;
  if (!head) return;
  for (SndNode* node = head->next; node; node = node->next) ApplySndVolume(node->snd);
}

}  // extern "C"
