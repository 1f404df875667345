// Keyframe animation: one image and a table of animations, each a list of keys where a
// new key is reached from the last one in evenly spaced steps. It keeps the keys; its
// Draw only tests the view and picks the animation.
#pragma once

#include <cstdint>

#include "toolkit/object.h"

namespace varno {

class AnimeKey : public RootObject {
 public:
  double x = 0;
  double y = 0;
  double p = 0;
  double q = 0;
  double angle = 0;
};

class KeyAnimeSlot : public RootObject {
 public:
  Ref<RefArray<AnimeKey>> keys;
  int64_t id = -1;  // -1: free
  int64_t keyCount = 0;
  bool loop = false;
};

class KeyAnime : public RootObject {
 public:
  virtual void LoadTex(quarlo::Str* path, double srcX, double srcY, double srcW, double srcH);
  virtual void Init(int64_t n, double viewX, double viewY, double viewW, double viewH);
  virtual void SetAnime(int64_t id, bool loop);
  virtual void AddKey(int64_t id, double x, double y, double p, double q, double angle,
                      int64_t steps);
  virtual void SetView(double x, double y);
  // The first slot with the id, else slot 0; null when there is no slot at all.
  virtual Ref<KeyAnimeSlot> GetAnime(int64_t id);
  virtual int64_t GetKeyNum(int64_t id);
  virtual void Draw(int64_t id, int64_t keyIndex, double x, double y, double halfW,
                    double halfH, double angle, double alpha, double viewX, double viewY);

 private:
  Ref<KeyAnimeSlot> Find(int64_t id);

  TexRef tex;
  double srcX = 0;
  double srcY = 0;
  double srcW = 0;
  double srcH = 0;
  Ref<RefArray<KeyAnimeSlot>> slots;
  Ref<RefArray<AnimeKey>> workKey;
  int64_t slotNum = 0;
  double viewX = 0;
  double viewY = 0;
  double viewW = 0;
  double viewH = 0;
  Ref<KeyAnimeSlot> current;
};

}  // namespace varno
