// Every texture the game loads, drawn procedurally, and the program's icon.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct TextureDef {
  std::string name;  // resource name, e.g. "title.lmtex"
  int width, height;
  void (*draw)(Canvas&);
};

// The list in the order the generator writes them.
std::vector<TextureDef> AllTextures();

// The shared look: outline colour and a paint lit from the upper left.
extern const Col kInk;
Paint Lit(Col base, V2 centre, float radius, float strength = 0.28f);

// Drawing functions, one per texture (each in the file of its kind).
void DrawPlayer(Canvas& c);
void DrawSword(Canvas& c);
void DrawSwordTrail(Canvas& c);
void DrawBullet(Canvas& c);
void DrawSmog(Canvas& c);
void DrawRockEnemy(Canvas& c);
void DrawHole(Canvas& c);
void DrawLifeFill(Canvas& c);
void DrawComboFill(Canvas& c);
void DrawGaugeFrame(Canvas& c);
void DrawGround(Canvas& c);
void DrawDistantView(Canvas& c);
void DrawWood(Canvas& c);
void DrawFont(Canvas& c);
void DrawTitle(Canvas& c);

// The icon at one size (square, width = height = size).
void DrawIcon(Canvas& c);

// Paths of the fonts the text textures use; set by the generator before drawing.
extern std::string gMonoFontPath;
extern std::string gBoldFontPath;

}  // namespace art
