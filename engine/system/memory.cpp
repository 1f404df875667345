#include "system/memory.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "quarlo/exports_decl.h"
#include "system/runtime.h"

namespace quarlo {
namespace {

constexpr size_t kTagUnits = 64;  // the tag and its NUL; longer tags are cut to 63 units

struct AllocNode {
  void* block;
  char16_t tag[kTagUnits];
  AllocNode* next;
};

// A singly linked list with a dummy head, oldest block first. Null when there is none.
struct AllocList {
  AllocNode head{};
  AllocNode* tail = &head;
};
AllocList* allocList = nullptr;
// Sound workers and decoders allocate from their own threads: the list, and whether there
// is one, change only under this lock.
std::mutex allocListLock;

// Both with the lock held.
bool ListBlock(void* block, const char16_t* tag) {
  auto* node = static_cast<AllocNode*>(std::malloc(sizeof(AllocNode)));
  if (!node) return false;
  node->block = block;
  node->next = nullptr;
  size_t n = 0;
  if (tag) {
    while (n < kTagUnits - 1 && tag[n]) {
      node->tag[n] = tag[n];
      ++n;
    }
  }
  node->tag[n] = 0;
  allocList->tail->next = node;
  allocList->tail = node;
  return true;
}

void UnlistBlock(void* block) {
  for (AllocNode* prev = &allocList->head; prev->next; prev = prev->next) {
    AllocNode* node = prev->next;
    if (node->block != block) continue;
    prev->next = node->next;
    if (allocList->tail == node) allocList->tail = prev;
    std::free(node);
    return;
  }
}

bool IsSkipTag(const char16_t* tag) {
  return tag[0] == u's' && tag[1] == u'k' && tag[2] == u'i' && tag[3] == u'p' && tag[4] == 0;
}

}  // namespace

void* AllocTagged(uint64_t size, const char16_t* tag) {
  // A zero-size request still gets a block of its own.
  void* block = std::malloc(size ? size : 1);
  if (!block) ThrowErr(ErrCode::Limit);
  bool listed = true;
  {
    std::lock_guard<std::mutex> hold(allocListLock);
    if (allocList) listed = ListBlock(block, tag);
  }
  if (!listed) {
    std::free(block);
    ThrowErr(ErrCode::Limit);
  }
  return block;
}

void FreeBlock(void* block) {
  if (!block) return;
  {
    std::lock_guard<std::mutex> hold(allocListLock);
    if (allocList) UnlistBlock(block);
  }
  std::free(block);
}

Str* NewStr(std::u16string_view units, const char16_t* tag) {
  auto* s = static_cast<Str*>(AllocTagged(StrBytes(static_cast<int64_t>(units.size())), tag));
  s->count = 0;
  s->len = static_cast<int64_t>(units.size());
  if (!units.empty()) std::memcpy(StrUnits(s), units.data(), units.size() * sizeof(char16_t));
  StrUnits(s)[units.size()] = 0;
  return s;
}

Array* NewArray(int64_t len, int64_t itemSize, const char16_t* tag) {
  if (len < 0 || itemSize < 1) ThrowErr(ErrCode::BadArg);
  if (static_cast<uint64_t>(len) > (UINT64_MAX - sizeof(Array)) / static_cast<uint64_t>(itemSize)) {
    ThrowErr(ErrCode::Limit);
  }
  auto* a = static_cast<Array*>(
      AllocTagged(sizeof(Array) + static_cast<uint64_t>(len) * static_cast<uint64_t>(itemSize), tag));
  a->count = 0;
  a->len = len;
  return a;
}

void StartAllocList() {
  std::lock_guard<std::mutex> hold(allocListLock);
  if (!allocList) allocList = new AllocList;
}

uint64_t ListedBlocks() {
  std::lock_guard<std::mutex> hold(allocListLock);
  uint64_t n = 0;
  if (allocList) {
    for (AllocNode* node = allocList->head.next; node; node = node->next) ++n;
  }
  return n;
}

void CheckLeaks() {
  // The list is taken whole; blocks made or freed from now on are no longer listed.
  AllocList* list = nullptr;
  {
    std::lock_guard<std::mutex> hold(allocListLock);
    list = std::exchange(allocList, nullptr);
  }
  if (!list) return;
  WriteDbgStatus(DbgStatus::CheckLeak);
  for (AllocNode* node = list->head.next; node; node = node->next) {
    if (IsSkipTag(node->tag)) continue;
    char addr[40];
    std::snprintf(addr, sizeof addr, "16#%016" PRIX64, reinterpret_cast<uint64_t>(node->block));
    std::u16string line(addr, addr + std::strlen(addr));
    if (node->tag[0]) {
      line += u", ";
      line += node->tag;
    }
    WriteDbgStatus(DbgStatus::Leak, line);
  }
  AllocNode* node = list->head.next;
  while (node) {
    AllocNode* next = node->next;
    std::free(node);
    node = next;
  }
  delete list;
}

}  // namespace quarlo

extern "C" {

void* AllocMem(uint64_t size, const char16_t* tag) { return quarlo::AllocTagged(size, tag); }

void FreeMem(void* block) { quarlo::FreeBlock(block); }

}  // extern "C"
