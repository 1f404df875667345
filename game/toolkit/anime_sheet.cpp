/*
 * Cuts sprite animations from one texture and draws them. Init makes a fixed table of free slots.
 * SetAnime claims the first free slot for an id and makes its frame records up front. AddFrame
 * fills those records in order and sums their durations. GetFrame walks the durations to pick the
 * frame for a tick count. Draw stores the view point, skips sprites outside the view and draws the
 * chosen frame centred on its position.
 */
#include "toolkit/anime_sheet.h"

#include <cmath>

namespace varno {

bool InView(double x, double y, double halfW, double halfH, double viewX, double viewY,
            double viewW, double viewH) {
  // A NaN coordinate fails these comparisons, so it counts as out of view.
  return std::isgreater(x, viewX - halfW) && std::isless(x, (viewX + viewW) + halfW) &&
         std::isgreater(y, viewY - halfH) && std::isless(y, (viewY + viewH) + halfH);
}

void AnimeSheet::LoadTex(quarlo::Str* path) { tex = LoadTexture(path); }

void AnimeSheet::Init(int64_t n, double viewX, double viewY, double viewW, double viewH) {
  this->viewX = viewX;
  this->viewY = viewY;
  this->viewW = viewW;
  this->viewH = viewH;
  Ref<RefArray<AnimeSlot>> table = new RefArray<AnimeSlot>(n);
  for (int64_t i = 0; i < table->Len(); ++i) (*table)[i] = new AnimeSlot;
  slots = table;
  slotNum = n;
}

void AnimeSheet::SetAnime(int64_t id, bool loop, int64_t frameNum) {
  if (slotNum <= 0) return;  // no table
  for (int64_t i = 0; i < slotNum; ++i) {
    AnimeSlot& slot = *(*slots)[i];
    if (slot.id == id) continue;  // already registered here; the next free slot takes it again
    if (slot.id == -1) {
      Ref<RefArray<AnimeFrame>> records = new RefArray<AnimeFrame>(frameNum);
      for (int64_t j = 0; j < records->Len(); ++j) (*records)[j] = new AnimeFrame;
      slot.id = id;
      slot.loop = loop;
      slot.frameCount = 0;
      slot.frames = records;
      return;
    }
    // A full table registers nothing.
  }
}

void AnimeSheet::AddFrame(int64_t id, double srcX, double srcY, double srcW, double srcH,
                          double angle, int64_t time) {
  if (slotNum <= 0) return;
  Ref<AnimeSlot> slot = Find(id);
  if (!slot) return;
  // Frames beyond the records made at registration have nowhere to go.
  if (!slot->frames || slot->frameCount >= slot->frames->Len()) return;
  AnimeFrame& f = *(*slot->frames)[slot->frameCount];
  f.srcX = srcX;
  f.srcY = srcY;
  f.srcW = srcW;
  f.srcH = srcH;
  f.angle = angle;
  f.time = time;
  // The sum of the durations is the loop length GetFrame wraps by; WrapAdd keeps an overflowing
  // sum defined.
  slot->totalTime = WrapAdd(slot->totalTime, time);
  slot->frameCount += 1;
}

Ref<AnimeFrame> AnimeSheet::GetFrame(int64_t id, int64_t time) {
  int64_t t = time;
  for (int64_t i = 0; i < slotNum; ++i) {
    AnimeSlot& slot = *(*slots)[i];
    if (slot.id != id) continue;
    // Looping needs a length to wrap by; an animation of no length plays through once.
    const bool loops = slot.loop && slot.totalTime != 0;
    // Example: durations 10 and 20, looping, time 45: t wraps to 15, passes frame 0 leaving 5, and
    // frame 1 is returned; not looping, 45 leaves 35 at frame 1, the last, which is returned
    // anyway.
    for (int64_t j = 0; j < slot.frameCount; ++j) {
      if (loops) t = WrapRem(t, slot.totalTime);
      Ref<AnimeFrame>& f = (*slot.frames)[j];
      if (t < f->time || j == slot.frameCount - 1) return f;
      t = WrapSub(t, f->time);
    }
  }
  // Reached when no slot has the id or the slots with it hold no frames.
  return Fallback();
}

Ref<AnimeFrame> AnimeSheet::GetFrameAt(int64_t id, int64_t index) {
  Ref<AnimeSlot> slot = Find(id);
  if (!slot) return Fallback();
  // Unlike an unknown id, an index outside the records gives null, not the fallback.
  if (!slot->frames || index < 0 || index >= slot->frames->Len()) return {};
  return (*slot->frames)[index];
}

void AnimeSheet::SetView(double x, double y) {
  viewX = x;
  viewY = y;
}

void AnimeSheet::Draw(int64_t id, int64_t time, double x, double y, double halfW, double halfH,
                      double angle, double alpha, double viewX, double viewY) {
  SetView(viewX, viewY);
  if (!InView(x, y, halfW, halfH, this->viewX, this->viewY, viewW, viewH)) return;
  Ref<AnimeFrame> f = GetFrame(id, time);
  if (!f) return;
  // The quad's top-left is the centre less the half size, made relative to the view; the half size
  // is also the rotation pivot, so the sprite turns about its centre.
  engine.DrawTexRot(tex.get(), f->srcX, f->srcY, f->srcW, f->srcH, (x - halfW) - this->viewX,
                    (y - halfH) - this->viewY, halfW * 2, halfH * 2, halfW, halfH,
                    f->angle + angle, 1, 1, 1, alpha);
}

int64_t AnimeSheet::GetAnimeLen(int64_t id) {
  Ref<AnimeSlot> slot = Find(id);
  return slot ? slot->totalTime : 0;
}

Ref<AnimeSlot> AnimeSheet::Find(int64_t id) {
  for (int64_t i = 0; i < slotNum; ++i) {
    if ((*slots)[i]->id == id) return (*slots)[i];
  }
  return {};
}

// Frame record 0 of slot 0 stands in for a missing animation, when that record exists.
Ref<AnimeFrame> AnimeSheet::Fallback() {
  if (slotNum <= 0) return {};
  AnimeSlot& first = *(*slots)[0];
  if (!first.frames || first.frames->Len() == 0) return {};
  return (*first.frames)[0];
}

}  // namespace varno
