// The font object LoadFont returns: the font file's bytes and the FreeType face read from
// them. MakeFontTex renders text with it into a Tex.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>

#include "quarlo/abi.h"

namespace quarlo {

struct Font {
  ObjectHeader header;
  Array* data;   // the whole file: FreeType reads the face from it for the face's lifetime
  FT_Face face;  // face 0 of the file
};
static_assert(offsetof(Font, data) == 64 && offsetof(Font, face) == 72 && sizeof(Font) == 80);

// The destructor slot: closes the face, then frees the bytes; the block stays.
void ReleaseFont(void* font);

// FreeType, started with the graphics device (false when it cannot be) and done with when
// the device stops; harmless when it never started. Stopping it closes the faces of the
// fonts still held and sets their face to null.
bool StartFontLibrary();
void StopFontLibrary();

}  // namespace quarlo
