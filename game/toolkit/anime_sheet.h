// Sprite animation from one texture: a fixed table of animations, each a fixed number of
// frames cut from the texture with their durations in ticks. Drawn centred on a world
// position relative to a view point, and left out when outside the view rectangle.
#pragma once

#include <cstdint>

#include "toolkit/int_math.h"
#include "toolkit/object.h"

namespace varno {

class AnimeFrame : public RootObject {
 public:
  double srcX = 0;
  double srcY = 0;
  double srcW = 0;  // negative: the image is mirrored horizontally
  double srcH = 0;  // negative: mirrored vertically
  double angle = 0;
  int64_t time = 0;
};

class AnimeSlot : public RootObject {
 public:
  int64_t id = -1;  // -1: free
  int64_t totalTime = 0;
  bool loop = false;
  Ref<RefArray<AnimeFrame>> frames;
  int64_t frameCount = 0;
};

class AnimeSheet : public RootObject {
 public:
  virtual void LoadTex(quarlo::Str* path);
  virtual void Init(int64_t n, double viewX, double viewY, double viewW, double viewH);
  virtual void SetAnime(int64_t id, bool loop, int64_t frameNum);
  virtual void AddFrame(int64_t id, double srcX, double srcY, double srcW, double srcH,
                        double angle, int64_t time);
  // The frame shown time ticks after the start; null when there is none to show.
  virtual Ref<AnimeFrame> GetFrame(int64_t id, int64_t time);
  // Frame record index of the animation; null when there is none.
  virtual Ref<AnimeFrame> GetFrameAt(int64_t id, int64_t index);
  virtual void SetView(double x, double y);
  virtual void Draw(int64_t id, int64_t time, double x, double y, double halfW, double halfH,
                    double angle, double alpha, double viewX, double viewY);
  virtual int64_t GetAnimeLen(int64_t id);

 private:
  Ref<AnimeSlot> Find(int64_t id);
  Ref<AnimeFrame> Fallback();

  TexRef tex;
  Ref<RefArray<AnimeSlot>> slots;
  int64_t slotNum = 0;
  double viewX = 0;
  double viewY = 0;
  double viewW = 0;
  double viewH = 0;
};

// Whether a sprite of this half size centred on (x, y) lies strictly inside the view
// rectangle widened by the half size; one touching its edge is out.
bool InView(double x, double y, double halfW, double halfH, double viewX, double viewY,
            double viewW, double viewH);

}  // namespace varno
