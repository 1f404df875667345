#include "sound/ogg_pages.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "file/stream.h"
#include "quarlo/exports_decl.h"

namespace quarlo {

OggPageWalk::OggPageWalk() { ogg_sync_init(&sync_); }

OggPageWalk::~OggPageWalk() { ogg_sync_clear(&sync_); }

bool OggPageWalk::Take(const void* bytes, size_t n) {
  while (!refused_ && n > 0) {
    const size_t part = std::min<size_t>(n, LONG_MAX);
    char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(part));
    if (!buffer) {  // no memory for the bytes: nothing can be said of the file
      refused_ = true;
      break;
    }
    std::memcpy(buffer, bytes, part);
    ogg_sync_wrote(&sync_, static_cast<long>(part));
    bytes = static_cast<const uint8_t*>(bytes) + part;
    n -= part;
    // Every whole page the bytes complete; a page cut short waits for the next bytes.
    ogg_page page;
    while (!refused_) {
      const long got = ogg_sync_pageseek(&sync_, &page);
      if (got == 0) break;
      if (got < 0) {
        skipped_ = true;  // junk, or a page whose checksum fails
        continue;
      }
      Check(&page);
    }
  }
  return !refused_;
}

void OggPageWalk::Check(ogg_page* page) {
  if (skipped_ || ogg_page_version(page) != 0) {
    refused_ = true;
    return;
  }
  const auto serial = static_cast<uint32_t>(ogg_page_serialno(page));
  const auto number = static_cast<uint32_t>(ogg_page_pageno(page));
  const bool first = ogg_page_bos(page) != 0;
  if (!inLink_) {
    const bool used = std::find(serials_.begin(), serials_.end(), serial) != serials_.end();
    if (!first || number != 0 || used) {
      refused_ = true;
      return;
    }
    serials_.push_back(serial);
    inLink_ = true;
    serial_ = serial;
    nextPage_ = 0;
    inPacket_ = false;
    hasGranule_ = false;
  } else if (first || serial != serial_ || number != nextPage_) {
    refused_ = true;
    return;
  }
  if ((ogg_page_continued(page) != 0) != inPacket_) {
    refused_ = true;
    return;
  }
  // A lacing value under 255 ends a packet; the last one at 255 leaves a packet open.
  const int segments = page->header[26];
  const unsigned char* lacing = page->header + 27;
  const bool endsPacket = std::any_of(lacing, lacing + segments, [](unsigned char v) { return v < 255; });
  if (segments > 0) inPacket_ = lacing[segments - 1] == 255;
  const int64_t granule = ogg_page_granulepos(page);
  if (endsPacket != (granule != -1) || (endsPacket && hasGranule_ && granule < granule_)) {
    refused_ = true;
    return;
  }
  if (endsPacket) {
    hasGranule_ = true;
    granule_ = granule;
  }
  if (ogg_page_eos(page)) {
    if (!endsPacket) {
      refused_ = true;
      return;
    }
    inLink_ = false;
  }
  ++nextPage_;
}

bool OggPagesReadable(Stream* stream) {
  static constexpr int64_t kChunk = 64 * 1024;
  std::vector<uint8_t> chunk(kChunk);
  OggPageWalk walk;
  try {
    for (;;) {
      const int64_t got = ReadStreamRaw(stream, chunk.data(), kChunk);
      if (got <= 0) break;
      if (!walk.Take(chunk.data(), static_cast<size_t>(got))) return false;
    }
    SeekStream(stream, 0, SeekOrigin::Begin);
  } catch (...) {
    return false;  // as a read that fails inside libvorbisfile would end its open
  }
  return walk.Accepted();
}

}  // namespace quarlo
