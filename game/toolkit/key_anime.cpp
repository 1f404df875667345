#include "toolkit/key_anime.h"

#include "toolkit/anime_sheet.h"

namespace varno {

void KeyAnime::LoadTex(quarlo::Str* path, double srcX, double srcY, double srcW, double srcH) {
  tex = LoadTexture(path);
  this->srcX = srcX;
  this->srcY = srcY;
  this->srcW = srcW;
  this->srcH = srcH;
}

void KeyAnime::Init(int64_t n, double viewX, double viewY, double viewW, double viewH) {
  this->viewX = viewX;
  this->viewY = viewY;
  this->viewW = viewW;
  this->viewH = viewH;
  current = new KeyAnimeSlot;
  Ref<RefArray<AnimeKey>> work = new RefArray<AnimeKey>(1);
  (*work)[0] = new AnimeKey;
  workKey = work;
  Ref<RefArray<KeyAnimeSlot>> table = new RefArray<KeyAnimeSlot>(n);
  for (int64_t i = 0; i < table->Len(); ++i) (*table)[i] = new KeyAnimeSlot;
  slots = table;
  slotNum = n;
}

void KeyAnime::SetAnime(int64_t id, bool loop) {
  if (slotNum <= 0) return;  // no table
  for (int64_t i = 0; i < slotNum; ++i) {
    KeyAnimeSlot& slot = *(*slots)[i];
    if (slot.id == id) continue;  // already registered here; the next free slot takes it again
    if (slot.id == -1) {
      Ref<RefArray<AnimeKey>> keys = new RefArray<AnimeKey>(1);
      (*keys)[0] = new AnimeKey;
      slot.id = id;
      slot.loop = loop;
      slot.keyCount = 0;
      slot.keys = keys;
      return;
    }
    // A full table registers nothing.
  }
}

void KeyAnime::AddKey(int64_t id, double x, double y, double p, double q, double angle,
                      int64_t steps) {
  if (slotNum <= 0) return;
  Ref<KeyAnimeSlot> slot = Find(id);
  if (!slot || !slot->keys) return;
  RefArray<AnimeKey>& keys = *slot->keys;
  if (slot->keyCount == 0) {
    AnimeKey& first = *keys[0];
    first.x = x;
    first.y = y;
    first.p = p;
    first.q = q;
    first.angle = angle;
    slot->keyCount = 1;
    return;
  }
  // No step count, no steps: nothing to append and nothing to divide by.
  if (steps < 1) return;
  const double n = static_cast<double>(steps);
  AnimeKey& from = *keys[slot->keyCount - 1];
  const double dx = (x - from.x) / n;
  const double dy = (y - from.y) / n;
  const double dp = (p - from.p) / n;
  const double dq = (q - from.q) / n;
  const double da = (angle - from.angle) / n;
  AnimeKey& work = *(*workKey)[0];
  for (int64_t s = 0; s < steps; ++s) {
    // Each step builds on the key appended before it.
    AnimeKey& last = *keys[slot->keyCount - 1];
    work.x = dx + last.x;
    work.y = dy + last.y;
    work.p = dp + last.p;
    work.q = dq + last.q;
    work.angle = da + last.angle;
    Ref<AnimeKey> key = new AnimeKey;
    key->x = work.x;
    key->y = work.y;
    key->p = work.p;
    key->q = work.q;
    key->angle = work.angle;
    keys.Append(key);
    slot->keyCount += 1;
  }
}

void KeyAnime::SetView(double x, double y) {
  viewX = x;
  viewY = y;
}

Ref<KeyAnimeSlot> KeyAnime::GetAnime(int64_t id) {
  if (Ref<KeyAnimeSlot> slot = Find(id)) return slot;
  if (slotNum <= 0) return {};
  return (*slots)[0];
}

int64_t KeyAnime::GetKeyNum(int64_t id) {
  Ref<KeyAnimeSlot> slot = Find(id);
  return slot ? slot->keyCount : 0;
}

void KeyAnime::Draw(int64_t id, int64_t keyIndex, double x, double y, double halfW,
                    double halfH, double angle, double alpha, double viewX, double viewY) {
  SetView(viewX, viewY);
  if (!InView(x, y, halfW, halfH, this->viewX, this->viewY, viewW, viewH)) return;
  Ref<KeyAnimeSlot> slot = GetAnime(id);
  if (!slot) return;
  current = slot;
  // The chosen key (keyIndex, at most the last) fed only the debug log, which is off; the
  // trail is never drawn, so neither the key nor the angle and opacity are read.
  (void)keyIndex;
  (void)angle;
  (void)alpha;
}

Ref<KeyAnimeSlot> KeyAnime::Find(int64_t id) {
  for (int64_t i = 0; i < slotNum; ++i) {
    if ((*slots)[i]->id == id) return (*slots)[i];
  }
  return {};
}

}  // namespace varno
