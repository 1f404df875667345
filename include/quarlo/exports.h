// The runtime's flat interface: 123 functions, listed once, in the order a program binds
// them. The library defines and exports exactly these names; a program binds them by name
// into a table of entry cells. Each group is a contiguous run of the binding order that
// one module of the runtime provides; the comment above a group says what each of its
// exports does, in the group's order.
//
// What every export shares:
// - Failures raise quarlo::Error (error.h) with the codes named; its text, in debug mode
//   only, is a string of count 0 that the catcher frees with FreeMem.
// - Exports of the started runtime (Exit and Act, Rnd, RndF, RndOrder and Shuffle, DbgLog,
//   ReadPackAll and LoadPackStream, the save data, and every export from Flip to SetPadKey
//   and from PlayBGM to StopBGMFade) raise 9999 before Init and after Free. Math, text
//   conversion, memory, generators made with MakeRnd, plain files and their streams work at
//   any time.
// - A returned string, array or object is a new block of count 0 (IToS, IToSF, FToS and
//   FToSF: count 1) that the caller takes over: a string or array goes with FreeMem; an
//   object (Tex, Font, Obj, Stream, SndData, RndGen) by calling its header's dtor slot, then
//   FreeMem. The runtime never changes the counts of what it is given.
// - `type` is the caller's TypeInfo record (abi.h), stored in the new object's header for
//   the caller's own type tests; null will do.
// - Drawing is in units of the 1600 by 900 drawing space (origin top left, y downward),
//   whatever the window's size; colours and opacity run 0 to 1; angles are radians; sound
//   positions and lengths are seconds; music fades are frames (60 a second).
// - String, array and object arguments must not be null unless said.
//
// X(Name, ReturnType, (parameters))
#pragma once

#include <cstdint>

#include "quarlo/abi.h"

// Start-up, frame step and shut-down. Call Init once, Act once a frame, Free at the end.
// Init: starts the runtime from the record (abi.h; it may go when Init returns): working
//   directory = the program's folder, the 16:9 window, Data/Res.lmd (release mode),
//   graphics, sound, pads. Raises 3006 (title missing or over 64 units, no window, no display
//   a person can see, a device failed, pack damaged or of another key) or 3005 (Data/Res.lmd
//   or a built-in effect missing; Dbg.txt in debug mode), writing why on standard error;
//   9999 when called again before Free. Whatever it raised, call Free.
// Free: stops what Init started (also after a failed Init, or none) and closes the window;
//   release the runtime's objects before. Debug mode: leak report in Dbg.txt, shown after.
// Exit: closes the window as the user does; returns at once, and the next Act raises 500.
// Act: one frame step: window events, shows the frame drawn since the last Act, reads the
//   pads, moves music fades, waits for the frame's tick (16, 17, 17 ms: 60 a second; a late
//   frame is not made up), clears the frame to black. Raises 500 once the window is closed.
// GetFPS: frames counted in the last whole second / 60 (1.0 = 60 a second); 0 in the first.
// GetSysTime: the system's millisecond clock, 0 to 2^32 - 1 (wraps after 49.7 days).
// GetUnixTime: whole seconds since 1970-01-01 00:00 UTC.
#define QUARLO_EXPORTS_SYSTEM(X)      \
  X(Init, void, (quarlo::InitParam * param)) \
  X(Free, void, ())                   \
  X(Exit, void, ())                   \
  X(Act, void, ())                    \
  X(GetFPS, double, ())               \
  X(GetSysTime, int64_t, ())          \
  X(GetUnixTime, int64_t, ())

// The runtime's own generator (MT19937-64, seeded from the clock by Init).
// Rnd: an integer from min to max inclusive: min + (draw mod (max - min + 1)), wrapping.
// RndF: a double in [0, 1), a multiple of 2^-53.
#define QUARLO_EXPORTS_SYSRND(X)           \
  X(Rnd, int64_t, (int64_t min, int64_t max)) \
  X(RndF, double, ())

// The one allocator of both sides: every block either side frees goes through it.
// AllocMem: a new uninitialised block of size bytes (0 gives one too); never null, 1001 when
//   memory runs out. tag: a NUL-terminated name (up to 63 units kept) for debug mode's leak
//   report in Dbg.txt, or null; blocks tagged exactly "skip" are never reported.
// FreeMem: frees a block of AllocMem, or a string, array or object block the runtime
//   returned (after the object's dtor slot); null does nothing.
#define QUARLO_EXPORTS_MEMORY(X)                              \
  X(AllocMem, void*, (uint64_t size, const char16_t* tag))    \
  X(FreeMem, void, (void* block))

// DbgLog: debug mode: the line (null: "null") goes to the debug window, which keeps the last
//   500, and to Dbg.txt. Raises 9999 in release mode.
#define QUARLO_EXPORTS_DBGLOG(X) X(DbgLog, void, (quarlo::Str * text))

// Resources (name: exact and case-sensitive, at most 32 units in the pack) and plain files
// (path relative to the program's folder). Release mode reads resources from Data/Res.lmd;
// debug mode from loose files: "Tavu/..." names under Data/, all others under Res/.
// ReadPackAll: the whole resource as bytes (count 0), null when there is none; 3006 when the
//   pack turns out damaged.
// ReadFileAll: the whole plain file as bytes (count 0), null when it cannot be opened.
// WriteFileAll: creates or replaces the file with the bytes (a regular file is replaced
//   whole, so a failed write keeps the old one); 1000 when it cannot be made, 3005 when a
//   write fails.
// LoadPackStream: a read stream over a resource (Stream, count 0), null when there is none.
//   In release mode it reads the pack that Free closes: used after Free it raises 9999
//   (releasing it is fine).
// LoadFileStream: a stream over a plain file (Stream, count 0); mode 0 reads, 1 creates or
//   empties for writing, any other appends. Null when the file cannot be opened so.
// ReadStream: the next n bytes (count 0); null when fewer are left (a file stream has then
//   used them up, a pack stream keeps its place). 9999 on a write stream, 1000 for n < 0.
// WriteStream: writes the bytes at the stream's place. 9999 on a read stream, 3005 on failure.
// SeekStream: moves to offset bytes from origin 0 (start), 1 (here) or 2 (end); 1000 for
//   another origin, a place outside a resource, or a failed move.
// TellStream: the place in bytes from the start of the file or resource.
// ChkEndStream: true at the end of the data; always true on a write stream.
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

// Text on a stream is UTF-16 little-endian units. A token is a run of units ended by NUL,
// LF, CR, a split character or the end; delimiters before it are skipped; a byte-order mark
// is dropped wherever it is. Writers add nothing between values. Reading raises 1000 at the
// end of the data before a token or on an odd last byte; writers raise 9999 on a read
// stream and 3005 when a write fails.
// SetSplitChars: the units of chars become the split characters ("," at first; "" leaves
//   only NUL, LF and CR).
// ReadStreamStr: the next token as a new string (count 0).
// ReadStreamInt: the next token, read as SToI reads it; 1001 for a token over 31 units.
// ReadStreamChar: the next unit that is neither a delimiter nor a byte-order mark.
// ReadStreamFloat: the next token, read as SToF reads it; 1001 for a token over 31 units.
// WriteStreamStr: the text's units, without a NUL.
// WriteStreamInt: the value in signed decimal.
// WriteStreamChar: one unit.
// WriteStreamFloat: the value as "%g" writes it (six significant digits).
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

// Generators of the program's own (MT19937-64): RndGen objects of count 0, each used from
// one thread.
// MakeRnd: a generator seeded from the clock.
// MakeRndSeed: a generator seeded with seed; one seed always gives one sequence.
// GetRnd: an integer from min to max inclusive, as Rnd draws it, from gen.
// GetRndF: a double in [0, 1), as RndF draws it, from gen.
#define QUARLO_EXPORTS_RANDOM(X)                                                 \
  X(MakeRnd, quarlo::RndGen*, (const quarlo::TypeInfo* type))                    \
  X(MakeRndSeed, quarlo::RndGen*, (const quarlo::TypeInfo* type, int64_t seed))  \
  X(GetRnd, int64_t, (quarlo::RndGen * gen, int64_t min, int64_t max))           \
  X(GetRndF, double, (quarlo::RndGen * gen))

// MakeHash: the SHA-1 of the bytes as 32 characters of "23456789ABCDEFGHJKLMNPQRSTUVWXYZ"
//   (a new string, count 0); 1000 for 4 GiB or more.
#define QUARLO_EXPORTS_HASH(X) X(MakeHash, quarlo::Str*, (quarlo::Array * bytes))

// Math on doubles under the caller's floating-point mode (the C library's results, domain
// errors included). Angles are radians; with y downward a positive angle turns clockwise.
// Cos, Sin, Tan: of x radians.
// ACos, ASin, ATan: in radians.
// Sqrt: the square root.
// Exp: e to the power x.
// Log: the natural logarithm.
// Pow: x to the power y.
// PowI: base to the power exp in 64-bit integers: 0^0 = 1, 0 to a negative power 0, exp 2
//   exact (wrapping); any other through doubles, halves away from zero (PowI(2, -1) = 1),
//   saturating beyond 64 bits.
// Mod: the remainder of x / y with the sign of x (fmod).
// Floor, Ceil: rounded down, rounded up.
// Rot: turns the point (*x, *y) in place by angle about (centerX, centerY).
// InvRot: the angle of the vector (x, y) in [0, 2 pi); (0, 0) gives 0.
// Hypot: the length of (x, y), without overflow on the way.
// Chase: moves *value by step (positive) toward target, stopping on it; true once there.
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

// RndOrder: a random order of 0 to n - 1 as n int64 items (count 0), drawn from the runtime's
//   generator, so 9999 before Init and after Free; 1000 for n < 0.
#define QUARLO_EXPORTS_RNDORDER(X) X(RndOrder, quarlo::Array*, (int64_t n))

// Numbers and text, strings and arrays. Number texts are ASCII.
// SToI: leading white space, a sign, decimal digits up to the first other unit; 0 without
//   digits; clamped to the 64-bit range.
// SToF: the longest decimal prefix (digits, ".", digits, exponent) to the nearest double; 0
//   when there is none.
// IToS: the value as text by kind: 0 signed decimal, 1 the low 16 bits as one unit, 2 "true"
//   or "false" by the low byte, 3 to 6 the low 8, 16, 32 or 64 bits unsigned. Count 1: the
//   caller already holds it. 9999 for another kind.
// IToSF: formatted by the pattern [+ or space][- or 0][width] then d, x or X ("04X": 00FF);
//   count 1. 1000 for a pattern that breaks this form, 1001 for a pattern over 28 units
//   (FToSF: 31) or a text over 64, 9999 for units after the letter.
// FToS: the value as "%g" writes it (six significant digits); count 1.
// FToSF: formatted by the pattern [+ or space][- or 0][width][.precision] then e, f or g (".2f":
//   3.14); count 1; raises as IToSF.
// Sort: a stable merge sort in place of items of itemSize bytes (1, 2, 8...); cmp gets two
//   items' addresses and returns more than 0 when the first goes after the second.
// Reverse: a new array (count 0) with the items in reverse; itemSize -1 takes the array as
//   a Str and returns a Str.
// Shuffle: a new array (count 0) with the items in a random order from the runtime's
//   generator, so 9999 before Init and after Free; itemSize -1 as for Reverse.
// CmpStr: -1, 0 or 1, comparing UTF-16 units as numbers (no locale, no case folding); a
//   string that is the start of the other comes first.
#define QUARLO_EXPORTS_TEXT(X)                                                          \
  X(SToI, int64_t, (quarlo::Str * text))                                                \
  X(SToF, double, (quarlo::Str * text))                                                 \
  X(IToS, quarlo::Str*, (int64_t value, int64_t kind))                                  \
  X(IToSF, quarlo::Str*, (int64_t value, quarlo::Str* pattern))                         \
  X(FToS, quarlo::Str*, (double value))                                                 \
  X(FToSF, quarlo::Str*, (double value, quarlo::Str* pattern))                          \
  X(Sort, void, (quarlo::Array * array, int64_t itemSize,                               \
                 int64_t (*cmp)(const void* a, const void* b)))                         \
  X(Reverse, quarlo::Array*, (quarlo::Array * array, int64_t itemSize))                 \
  X(Shuffle, quarlo::Array*, (quarlo::Array * array, int64_t itemSize))                 \
  X(CmpStr, int64_t, (quarlo::Str * a, quarlo::Str * b))

// Save data in an envelope scrambled and checked with the pack key. Release mode keeps it in
// $XDG_DATA_HOME (else ~/.local/share)/<hash of the pack key>/NAME, debug mode in Save/NAME
// beside the program (that folder must exist).
// SaveSaveData: stores the bytes under name (a file of n + 88 bytes), replacing the old save
//   only once the new one is written; 3005 when it cannot be written, 1000 for a name that
//   is absolute or has a ".." step.
// LoadSaveData: the stored bytes (count 0), null when there is no save; 1000 for a save that
//   was changed, cut short or written under another pack key; 3005 when unreadable.
#define QUARLO_EXPORTS_SAVEDATA(X)                                     \
  X(SaveSaveData, void, (quarlo::Str * name, quarlo::Array * bytes))   \
  X(LoadSaveData, quarlo::Array*, (quarlo::Str * name))

// Act calls both once a frame; a program has no need to.
// Flip: presents the frame drawn so far, through the screen filter.
// Clear: clears the frame to opaque black.
#define QUARLO_EXPORTS_FRAME(X) \
  X(Flip, void, ())             \
  X(Clear, void, ())

// Render states; each holds across frames until changed.
// SetViewport: maps the drawing space onto the rectangle (x, y, w, h) of it for the draws that
//   follow, and Flip shows the frame squeezed into that part of the window (the rest black).
// ResetViewport: the whole 1600 by 900 space again (the state at start).
// SetZBuf: depth for 3D: 0 off, 1 test (nearer or equal passes) and write, 2 test only. Every
//   2D draw turns it off again, DrawObj turns on 1. 1000 for another kind.
// SetBlend: 0 alpha (at start), 1 opaque, 2 add, 3 subtract (frame minus source), 4 multiply.
//   1000 for another kind.
// SetFilter: how Flip shows the frame: kind 0 as it is, 1 mixed toward (r, g, b) by a (a
//   fade to that colour); not clamped. 1000 for another kind.
#define QUARLO_EXPORTS_DEVICE(X)                                              \
  X(SetViewport, void, (double x, double y, double w, double h))              \
  X(ResetViewport, void, ())                                                  \
  X(SetZBuf, void, (int64_t kind))                                            \
  X(SetBlend, void, (int64_t kind))                                           \
  X(SetFilter, void, (int64_t kind, double r, double g, double b, double a))

// DrawRect: fills x, y, w, h with (r, g, b) (each clamped to 0..1) at opacity a (above 1 is
//   1; 0.05 or less draws nothing); a negative w or h puts it on the other side of x or y.
#define QUARLO_EXPORTS_RECT(X) \
  X(DrawRect, void, (double x, double y, double w, double h, double r, double g, double b, double a))

// LoadTex: a texture (Tex, count 0) from a DDS resource of DXT5 blocks, sides powers of two
//   from 4 to 4096. Raises 3005 when missing, 1000 for a file that is not such a DDS (or too
//   short), 1001 for a side that is no power of two or over 4096, 1002 when the device
//   refuses it.
#define QUARLO_EXPORTS_LOADTEX(X) \
  X(LoadTex, quarlo::Tex*, (const quarlo::TypeInfo* type, quarlo::Str* name))

// DrawTex: the source rectangle (texels of tex) drawn into the destination rectangle, each
//   texel times (r, g, b, a), under DrawRect's colour rules; a negative size of either
//   mirrors the picture on that axis. Draws of one texture in a row are batched.
// DrawTexRot: as DrawTex, turned by angle about (centerX, centerY), which is measured from
//   the destination's top-left corner (half its size turns it about its middle).
#define QUARLO_EXPORTS_SPRITE(X)                                                              \
  X(DrawTex, void,                                                                            \
    (quarlo::Tex * tex, double srcX, double srcY, double srcW, double srcH, double dstX,      \
     double dstY, double dstW, double dstH, double r, double g, double b, double a))          \
  X(DrawTexRot, void,                                                                         \
    (quarlo::Tex * tex, double srcX, double srcY, double srcW, double srcH, double dstX,      \
     double dstY, double dstW, double dstH, double centerX, double centerY, double angle,     \
     double r, double g, double b, double a))

// GetTexW, GetTexH: the picture's width and height in texels; for a text strip the part
//   the text takes (its texture is the next power of two).
#define QUARLO_EXPORTS_TEXSIZE(X)               \
  X(GetTexW, int64_t, (quarlo::Tex * tex))      \
  X(GetTexH, int64_t, (quarlo::Tex * tex))

// LoadFont: a TrueType or OpenType font resource (Font, count 0), e.g. "DejaVuSans.ttf".
//   Raises 3005 when missing, 1000 when it is no font.
// MakeFontTex: the text in one row as a new texture (Tex, count 0): white, the glyphs'
//   coverage as opacity, pixelSize texels to the em, spacing empty columns on both sides of
//   each character; a space takes its advance rounded to whole texels, plus the spacing.
//   GetTexW and GetTexH give the part used. One unit is one character (no surrogate pairs).
//   Raises 1000 for pixelSize < 1, spacing < 0 or a strip over 4096, 1001 when the device
//   refuses it.
#define QUARLO_EXPORTS_FONT(X)                                                          \
  X(LoadFont, quarlo::Font*, (const quarlo::TypeInfo* type, quarlo::Str* name))         \
  X(MakeFontTex, quarlo::Tex*,                                                          \
    (quarlo::Font * font, const quarlo::TypeInfo* type, int64_t pixelSize, quarlo::Str* text, \
     int64_t spacing))

// LoadObj: a mesh (Obj, count 0) from the runtime's own mesh file: 8-byte little-endian
//   fields (kind 0 static or 1 skinned, then elements of triangles). Raises 3005 when
//   missing, 1000 for a malformed file, 1001 for an element without triangles.
#define QUARLO_EXPORTS_MESH(X) \
  X(LoadObj, quarlo::Obj*, (const quarlo::TypeInfo* type, quarlo::Str* name))

// Meshes under a camera and lights, in world units; matrices map column vectors, and each
// MoveObj call applies after (outside) the ones before it.
// DrawObj: draws element (0 to count - 1) of the mesh with depth test and write, lit, its
//   colour the two textures' product (null keeps the texture given before). 1000 for an
//   element outside the mesh.
// MoveObjReset: back to the mesh as loaded (identity).
// MoveObjScale: scales by x, y, z.
// MoveObjRotX, MoveObjRotY, MoveObjRotZ: turns by angle about the X, Y or Z axis.
// MoveObjTrans: moves by x, y, z.
// MoveObjSRT: scales, turns about X, then Y, then Z, then moves, in one call.
// MoveObjTransLook: puts the mesh at (x, y, z), its +Z toward at and its +Y toward up. True
//   (nothing changed) when at is the position, up is 0 or up lies along the line of sight.
// MoveObjTransLookFix: as MoveObjTransLook, with +Y exactly up and +Z made square to it.
// MoveObjTransLookCamera: as MoveObjTransLook, toward the camera's eye.
// MoveObjTransLookCameraFix: as MoveObjTransLookFix, toward the camera's eye.
// SetCamera: the view from eye toward at, up as given (at start (800, 900, 1600) toward
//   (800, 900, 800), up +Y). True (view kept, eye taken) when eye is at or up is degenerate.
// SetProj: perspective: vertical field of view fovY, 16:9, near and far planes (at start
//   pi/4, 0.01, 1000).
// SetAmbLight: ambient light: (r, g, b) from above, (r2, g2, b2) from below.
// SetDirLight: a light shining along (x, y, z) with (r, g, b); 1000 for a zero direction.
// SetLight: point light index 0 to 3 at (x, y, z), colour (r, g, b), fading out at distance
//   w (w <= 0: off). 1000 for another index.
// UnsetLight: switches point light index off. 1000 for another index.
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

// Ogg Vorbis sounds: SndData objects of count 0; they may be released before or after Free.
// LoadSnd: the resource (named "*.ogg", one or two channels); under 8 seconds decoded whole,
//   longer ones streamed. Raises 1000 for another name, a missing file, one that is not
//   Ogg Vorbis or one whose Ogg pages are damaged (bytes after the last page are ignored),
//   1001 when the device refuses it (no samples, more channels).
// PlaySnd: plays from start, once or looping back to loopStart (a short sound loops from 0
//   only; a streamed one must loop). 1000 for other loops, or start or loopStart outside
//   0 to the length.
// StopSnd: stops where it is.
// ChkPlayingSnd: true while it plays.
// VolumeSnd: 0 silent to 1 as recorded, times the master volume (10000 (1 - v)^2 hundredths
//   of a decibel down).
// PanSnd: -1 left, 0 middle, 1 right.
// FreqSnd: plays at factor times its own rate (2: an octave up); a rate outside 100 to
//   200000 Hz is ignored.
// PosSnd: where it plays, in seconds (for a streamed sound, within its 2-second buffer).
// LenSnd: its length in seconds.
// GetMasterVolume: the master volume (1 at start).
// SetMasterVolume: scales every sound's volume, 0 to 1.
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

// Pads 0 to 3, each fed by the n-th game controller and by keys; buttons 0 to 11, then the
// directions 12 left, 13 right, 14 up, 15 down. Act reads them once a frame. Pad 0's keys:
// 0 Z, Enter, Space; 1 X, Backspace; 2 C; 3 V; 4 A; 5 S; 6 Escape; arrow keys 12 to 15.
// Pad numbers or buttons out of range read 0 and change nothing.
// Pad: frames the button has been held in a row, 0 when up.
// SetPadCfg: logical button (0 to 11) reads controller button src (0 to 11); the button that
//   read src reads this one's old source.
// GetPadCfg: the controller button the logical button reads.
// LockPadCfg: true keeps the keyboard from every pad (controllers still count).
// SetPadKey: up to 4 key codes (int64 items, set-1 scan codes: 0x2C Z, 0x39 Space, 0xCB
//   Left...) press the button or direction (0 to 15); missing items clear the rest.
#define QUARLO_EXPORTS_PAD(X)                                                  \
  X(Pad, int64_t, (int64_t pad, int64_t button))                               \
  X(SetPadCfg, void, (int64_t pad, int64_t button, int64_t src))               \
  X(GetPadCfg, int64_t, (int64_t pad, int64_t button))                         \
  X(LockPadCfg, void, (bool flag))                                             \
  X(SetPadKey, void, (int64_t pad, int64_t button, quarlo::Array * keys))

// PlayMovie: does nothing.
#define QUARLO_EXPORTS_MOVIE(X) X(PlayMovie, void, ())

// One looping track at a time, named as a sound resource; Act moves the fades. Each
// call returns where the track that was playing stood (seconds; 0 for none). A name already
// asked for changes nothing and returns 0. Raises as LoadSnd and, for start or loopStart
// outside the track, 1000 (a fade's next track: from Act, at the end of the fade).
// PlayBGM: stops the music and plays the track from start, looping back to loopStart.
// PlayBGMFade: fades the track playing out over frames, then starts this one.
// PlayBGMCross: fades this one in while the track playing fades out over frames.
#define QUARLO_EXPORTS_MUSIC(X)                                                            \
  X(PlayBGM, double, (quarlo::Str * name, double start, double loopStart))                 \
  X(PlayBGMFade, double, (quarlo::Str * name, double start, double loopStart, int64_t frames)) \
  X(PlayBGMCross, double, (quarlo::Str * name, double start, double loopStart, int64_t frames))

// StopBGM: stops the music at once.
#define QUARLO_EXPORTS_MUSIC_STOP(X) X(StopBGM, double, ())

// StopBGMFade: fades the music out over frames, then stops it; 0 when already doing so.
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
