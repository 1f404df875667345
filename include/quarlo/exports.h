// The runtime's flat interface: 123 functions, listed once, in the order a program binds
// them. The library defines and exports exactly these names; a program binds them by name
// into a table of entry cells. Each group is a contiguous run of the binding order that
// one module of the runtime provides.
//
// X(Name, ReturnType, (parameters))
#pragma once

#include <cstdint>

#include "quarlo/abi.h"

#define QUARLO_EXPORTS_SYSTEM(X)      \
  X(Init, void, (quarlo::InitParam * param)) \
  X(Free, void, ())                   \
  X(Exit, void, ())                   \
  X(Act, void, ())                    \
  X(GetFPS, double, ())               \
  X(GetSysTime, int64_t, ())          \
  X(GetUnixTime, int64_t, ())

#define QUARLO_EXPORTS_SYSRND(X)           \
  X(Rnd, int64_t, (int64_t min, int64_t max)) \
  X(RndF, double, ())

#define QUARLO_EXPORTS_MEMORY(X)                              \
  X(AllocMem, void*, (uint64_t size, const char16_t* tag))    \
  X(FreeMem, void, (void* block))

#define QUARLO_EXPORTS_DBGLOG(X) X(DbgLog, void, (quarlo::Str * text))

#define QUARLO_EXPORTS_FILE(X)                                                                     \
  X(ReadPackAll, quarlo::Array*, (quarlo::Str * name))                                             \
  X(ReadFileAll, quarlo::Array*, (quarlo::Str * path))                                             \
  X(WriteFileAll, void, (quarlo::Str * path, quarlo::Array * bytes))                               \
  X(LoadPackStream, quarlo::Stream*, (const quarlo::TypeInfo* type, quarlo::Str* name))            \
  X(LoadFileStream, quarlo::Stream*, (const quarlo::TypeInfo* type, quarlo::Str* path, int64_t mode)) \
  X(ReadStream, quarlo::Array*, (quarlo::Stream * stream, int64_t n))                              \
  X(WriteStream, void, (quarlo::Stream * stream, quarlo::Array * bytes))                           \
  X(SeekStream, void, (quarlo::Stream * stream, int64_t offset, int64_t origin))                   \
  X(TellStream, int64_t, (quarlo::Stream * stream))                                                \
  X(ChkEndStream, bool, (quarlo::Stream * stream))

#define QUARLO_EXPORTS_TEXTSTREAM(X)                                    \
  X(SetSplitChars, void, (quarlo::Stream * stream, quarlo::Str * chars)) \
  X(ReadStreamStr, quarlo::Str*, (quarlo::Stream * stream))             \
  X(ReadStreamInt, int64_t, (quarlo::Stream * stream))                  \
  X(ReadStreamChar, char16_t, (quarlo::Stream * stream))                \
  X(ReadStreamFloat, double, (quarlo::Stream * stream))                 \
  X(WriteStreamStr, void, (quarlo::Stream * stream, quarlo::Str * text)) \
  X(WriteStreamInt, void, (quarlo::Stream * stream, int64_t value))     \
  X(WriteStreamChar, void, (quarlo::Stream * stream, char16_t ch))      \
  X(WriteStreamFloat, void, (quarlo::Stream * stream, double value))

#define QUARLO_EXPORTS_RANDOM(X)                                                 \
  X(MakeRnd, quarlo::RndGen*, (const quarlo::TypeInfo* type))                    \
  X(MakeRndSeed, quarlo::RndGen*, (const quarlo::TypeInfo* type, int64_t seed))  \
  X(GetRnd, int64_t, (quarlo::RndGen * gen, int64_t min, int64_t max))           \
  X(GetRndF, double, (quarlo::RndGen * gen))

#define QUARLO_EXPORTS_HASH(X) X(MakeHash, quarlo::Str*, (quarlo::Array * bytes))

#define QUARLO_EXPORTS_MATH(X)                                                       \
  X(Cos, double, (double x))                                                         \
  X(Sin, double, (double x))                                                         \
  X(Tan, double, (double x))                                                         \
  X(ACos, double, (double x))                                                        \
  X(ASin, double, (double x))                                                        \
  X(ATan, double, (double x))                                                        \
  X(Sqrt, double, (double x))                                                        \
  X(Exp, double, (double x))                                                         \
  X(Log, double, (double x))                                                         \
  X(Pow, double, (double x, double y))                                               \
  X(PowI, int64_t, (int64_t base, int64_t exp))                                      \
  X(Mod, double, (double x, double y))                                               \
  X(Floor, double, (double x))                                                       \
  X(Ceil, double, (double x))                                                        \
  X(Rot, void, (double* x, double* y, double centerX, double centerY, double angle)) \
  X(InvRot, double, (double x, double y))                                            \
  X(Hypot, double, (double x, double y))                                             \
  X(Chase, bool, (double* value, double target, double step))

#define QUARLO_EXPORTS_RNDORDER(X) X(RndOrder, quarlo::Array*, (int64_t n))

#define QUARLO_EXPORTS_TEXT(X)                                                          \
  X(SToI, int64_t, (quarlo::Str * text))                                                \
  X(SToF, double, (quarlo::Str * text))                                                 \
  X(IToS, quarlo::Str*, (int64_t value, int64_t kind))                                  \
  X(IToSF, quarlo::Str*, (int64_t value, quarlo::Str* spec))                            \
  X(FToS, quarlo::Str*, (double value))                                                 \
  X(FToSF, quarlo::Str*, (double value, quarlo::Str* spec))                             \
  X(Sort, void, (quarlo::Array * array, int64_t itemSize,                               \
                 int64_t (*cmp)(const void* a, const void* b)))                         \
  X(Reverse, quarlo::Array*, (quarlo::Array * array, int64_t itemSize))                 \
  X(Shuffle, quarlo::Array*, (quarlo::Array * array, int64_t itemSize))                 \
  X(CmpStr, int64_t, (quarlo::Str * a, quarlo::Str * b))

#define QUARLO_EXPORTS_SAVEDATA(X)                                     \
  X(SaveSaveData, void, (quarlo::Str * name, quarlo::Array * bytes))   \
  X(LoadSaveData, quarlo::Array*, (quarlo::Str * name))

#define QUARLO_EXPORTS_FRAME(X) \
  X(Flip, void, ())             \
  X(Clear, void, ())

#define QUARLO_EXPORTS_DEVICE(X)                                              \
  X(SetViewport, void, (double x, double y, double w, double h))              \
  X(ResetViewport, void, ())                                                  \
  X(SetZBuf, void, (int64_t kind))                                            \
  X(SetBlend, void, (int64_t kind))                                           \
  X(SetFilter, void, (int64_t kind, double r, double g, double b, double a))

#define QUARLO_EXPORTS_RECT(X) \
  X(DrawRect, void, (double x, double y, double w, double h, double r, double g, double b, double a))

#define QUARLO_EXPORTS_LOADTEX(X) \
  X(LoadTex, quarlo::Tex*, (const quarlo::TypeInfo* type, quarlo::Str* name))

#define QUARLO_EXPORTS_SPRITE(X)                                                              \
  X(DrawTex, void,                                                                            \
    (quarlo::Tex * tex, double srcX, double srcY, double srcW, double srcH, double dstX,      \
     double dstY, double dstW, double dstH, double r, double g, double b, double a))          \
  X(DrawTexRot, void,                                                                         \
    (quarlo::Tex * tex, double srcX, double srcY, double srcW, double srcH, double dstX,      \
     double dstY, double dstW, double dstH, double centerX, double centerY, double angle,     \
     double r, double g, double b, double a))

#define QUARLO_EXPORTS_TEXSIZE(X)               \
  X(GetTexW, int64_t, (quarlo::Tex * tex))      \
  X(GetTexH, int64_t, (quarlo::Tex * tex))

#define QUARLO_EXPORTS_FONT(X)                                                          \
  X(LoadFont, quarlo::Font*, (const quarlo::TypeInfo* type, quarlo::Str* name))         \
  X(MakeFontTex, quarlo::Tex*,                                                          \
    (quarlo::Font * font, const quarlo::TypeInfo* type, int64_t pixelSize, quarlo::Str* text, \
     int64_t spacing))

#define QUARLO_EXPORTS_MESH(X) \
  X(LoadObj, quarlo::Obj*, (const quarlo::TypeInfo* type, quarlo::Str* name))

#define QUARLO_EXPORTS_3D(X)                                                                   \
  X(DrawObj, void, (quarlo::Obj * obj, quarlo::Tex * tex, quarlo::Tex * tex2, int64_t element)) \
  X(MoveObjReset, void, (quarlo::Obj * obj))                                                   \
  X(MoveObjScale, void, (quarlo::Obj * obj, double x, double y, double z))                     \
  X(MoveObjRotX, void, (quarlo::Obj * obj, double angle))                                      \
  X(MoveObjRotY, void, (quarlo::Obj * obj, double angle))                                      \
  X(MoveObjRotZ, void, (quarlo::Obj * obj, double angle))                                      \
  X(MoveObjTrans, void, (quarlo::Obj * obj, double x, double y, double z))                     \
  X(MoveObjSRT, void,                                                                          \
    (quarlo::Obj * obj, double sx, double sy, double sz, double rx, double ry, double rz,      \
     double tx, double ty, double tz))                                                         \
  X(MoveObjTransLook, bool,                                                                    \
    (quarlo::Obj * obj, double x, double y, double z, double atX, double atY, double atZ,      \
     double upX, double upY, double upZ))                                                      \
  X(MoveObjTransLookFix, bool,                                                                 \
    (quarlo::Obj * obj, double x, double y, double z, double atX, double atY, double atZ,      \
     double upX, double upY, double upZ))                                                      \
  X(MoveObjTransLookCamera, bool,                                                              \
    (quarlo::Obj * obj, double x, double y, double z, double upX, double upY, double upZ))     \
  X(MoveObjTransLookCameraFix, bool,                                                           \
    (quarlo::Obj * obj, double x, double y, double z, double upX, double upY, double upZ))     \
  X(SetCamera, bool,                                                                           \
    (double eyeX, double eyeY, double eyeZ, double atX, double atY, double atZ, double upX,    \
     double upY, double upZ))                                                                  \
  X(SetProj, void, (double fovY, double nearZ, double farZ))                                   \
  X(SetAmbLight, void, (double r, double g, double b, double r2, double g2, double b2))        \
  X(SetDirLight, void, (double x, double y, double z, double r, double g, double b))           \
  X(SetLight, void,                                                                            \
    (int64_t index, double x, double y, double z, double w, double r, double g, double b))     \
  X(UnsetLight, void, (int64_t index))

#define QUARLO_EXPORTS_SOUND(X)                                                        \
  X(LoadSnd, quarlo::SndData*, (const quarlo::TypeInfo* type, quarlo::Str* name))      \
  X(PlaySnd, void, (quarlo::SndData * snd, double start, bool loop, double loopStart)) \
  X(StopSnd, void, (quarlo::SndData * snd))                                            \
  X(ChkPlayingSnd, bool, (quarlo::SndData * snd))                                      \
  X(VolumeSnd, void, (quarlo::SndData * snd, double volume))                           \
  X(PanSnd, void, (quarlo::SndData * snd, double pan))                                 \
  X(FreqSnd, void, (quarlo::SndData * snd, double factor))                             \
  X(PosSnd, double, (quarlo::SndData * snd))                                           \
  X(LenSnd, double, (quarlo::SndData * snd))                                           \
  X(GetMasterVolume, double, ())                                                       \
  X(SetMasterVolume, void, (double volume))

#define QUARLO_EXPORTS_PAD(X)                                                  \
  X(Pad, int64_t, (int64_t pad, int64_t button))                               \
  X(SetPadCfg, void, (int64_t pad, int64_t button, int64_t src))               \
  X(GetPadCfg, int64_t, (int64_t pad, int64_t button))                         \
  X(LockPadCfg, void, (bool flag))                                             \
  X(SetPadKey, void, (int64_t pad, int64_t button, quarlo::Array * keys))

#define QUARLO_EXPORTS_MOVIE(X) X(PlayMovie, void, ())

#define QUARLO_EXPORTS_MUSIC(X)                                                            \
  X(PlayBGM, double, (quarlo::Str * name, double start, double loopStart))                 \
  X(PlayBGMFade, double, (quarlo::Str * name, double start, double loopStart, int64_t frames)) \
  X(PlayBGMCross, double, (quarlo::Str * name, double start, double loopStart, int64_t frames))

#define QUARLO_EXPORTS_MUSIC_STOP(X) X(StopBGM, double, ())

#define QUARLO_EXPORTS_MUSIC_FADEOUT(X) X(StopBGMFade, double, (int64_t frames))

// All 123, in binding order.
#define QUARLO_EXPORTS(X)          \
  QUARLO_EXPORTS_SYSTEM(X)         \
  QUARLO_EXPORTS_SYSRND(X)         \
  QUARLO_EXPORTS_MEMORY(X)         \
  QUARLO_EXPORTS_DBGLOG(X)         \
  QUARLO_EXPORTS_FILE(X)           \
  QUARLO_EXPORTS_TEXTSTREAM(X)     \
  QUARLO_EXPORTS_RANDOM(X)         \
  QUARLO_EXPORTS_HASH(X)           \
  QUARLO_EXPORTS_MATH(X)           \
  QUARLO_EXPORTS_RNDORDER(X)       \
  QUARLO_EXPORTS_TEXT(X)           \
  QUARLO_EXPORTS_SAVEDATA(X)       \
  QUARLO_EXPORTS_FRAME(X)          \
  QUARLO_EXPORTS_DEVICE(X)         \
  QUARLO_EXPORTS_RECT(X)           \
  QUARLO_EXPORTS_LOADTEX(X)        \
  QUARLO_EXPORTS_SPRITE(X)         \
  QUARLO_EXPORTS_TEXSIZE(X)        \
  QUARLO_EXPORTS_FONT(X)           \
  QUARLO_EXPORTS_MESH(X)           \
  QUARLO_EXPORTS_3D(X)             \
  QUARLO_EXPORTS_SOUND(X)          \
  QUARLO_EXPORTS_PAD(X)            \
  QUARLO_EXPORTS_MOVIE(X)          \
  QUARLO_EXPORTS_MUSIC(X)          \
  QUARLO_EXPORTS_MUSIC_STOP(X)     \
  QUARLO_EXPORTS_MUSIC_FADEOUT(X)

namespace quarlo {

#define QUARLO_COUNT_ONE(name, ret, params) +1
inline constexpr int kExportCount = 0 QUARLO_EXPORTS(QUARLO_COUNT_ONE);
#undef QUARLO_COUNT_ONE
static_assert(kExportCount == 123, "the runtime exports exactly 123 functions");

// The names in binding order.
#define QUARLO_NAME_ONE(name, ret, params) #name,
inline constexpr const char* kExportNames[kExportCount] = {QUARLO_EXPORTS(QUARLO_NAME_ONE)};
#undef QUARLO_NAME_ONE

// The function type of each export: quarlo::fn::Name.
namespace fn {
#define QUARLO_FN_TYPE(name, ret, params) using name = ret params;
QUARLO_EXPORTS(QUARLO_FN_TYPE)
#undef QUARLO_FN_TYPE
}  // namespace fn

}  // namespace quarlo
