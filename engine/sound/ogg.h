// Ogg Vorbis sounds read from resources through libvorbisfile.
#pragma once

#include <cstdint>

#include "quarlo/abi.h"

namespace quarlo {

using FreeDecoderFn = void (*)(void* decoder);
using DecodeFn = void (*)(void* decoder, uint8_t* dst, int64_t bytes, int64_t loopPos);

// Opens the resource name as Ogg Vorbis: its format and PCM size (16-bit samples), the
// open decoder and the functions that decode and close it. True on failure (no resource,
// not Ogg Vorbis, cannot seek), with nothing left open.
bool OpenOgg(Str* name, int64_t* channels, int64_t* rate, int64_t* bits, int64_t* totalBytes,
             void** decoder, FreeDecoderFn* freeDecoder, DecodeFn* decode);

// Closes the decoder and its stream. Raises 9999, once everything is closed, when the
// stream was still referenced elsewhere (it is then left to that holder).
void FreeOgg(void* decoder);

// Fills bytes of dst with PCM, going back to the sample frame loopPos whenever the data
// ends; a section from loopPos to the end shorter than a second is decoded once and then
// repeated from memory. Once the data gives nothing even after going back, the rest is
// silence and the decoder decodes no more until it is moved.
void DecodeOgg(void* decoder, uint8_t* dst, int64_t bytes, int64_t loopPos);

// Moves the decoder to a sample frame (a decoder that cannot go there stays where it is)
// and lets a decoder whose data had ended decode again.
void SeekOgg(void* decoder, int64_t frame);

// How many times the decoder has moved in its data: restarts and returns to a loop point
// (for tests).
int64_t OggSeeks(void* decoder);

// The stream the decoder reads (for tests).
Stream* OggStream(void* decoder);

}  // namespace quarlo
