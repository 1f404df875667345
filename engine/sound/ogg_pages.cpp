#include "sound/ogg_pages.h"

#include <vorbis/codec.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "file/stream.h"
#include "quarlo/exports_decl.h"

namespace quarlo {
namespace {

// Whether libvorbis reads a link's header packets and sets up a decoder for them. When it
// cannot set one up, it leaves codebooks half made in the link's setup for libvorbisfile to
// take up again at its next attempt (at a seek), where decoding divides by a dimension of
// 0; headers it cannot read, libvorbisfile refuses too, but leaks what it had read of them.
bool DecoderSetsUp(ogg_packet* packets, int count) {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_info_init(&info);
  vorbis_comment_init(&comment);
  bool readable = true;
  for (int i = 0; i < count && readable; ++i) {
    readable = vorbis_synthesis_headerin(&info, &comment, &packets[i]) == 0;
  }
  bool setsUp = readable;
  if (readable) {
    vorbis_dsp_state dsp;
    setsUp = vorbis_synthesis_init(&dsp, &info) == 0;
    if (setsUp) vorbis_dsp_clear(&dsp);
  }
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return setsUp;
}

}  // namespace

OggPageWalk::OggPageWalk() {
  ogg_sync_init(&sync_);
  ogg_stream_init(&stream_, 0);
}

OggPageWalk::~OggPageWalk() {
  ogg_stream_clear(&stream_);
  ogg_sync_clear(&sync_);
}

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
    nextPage_ = 0;
    inPacket_ = false;
    granule_ = INT64_MIN;
  } else if (first || serial != serials_.back() || number != nextPage_) {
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
  if (endsPacket != (granule != -1) || (endsPacket && granule < granule_)) {
    refused_ = true;
    return;
  }
  if (endsPacket) granule_ = granule;
  if (ogg_page_eos(page)) {
    if (!endsPacket) {
      refused_ = true;
      return;
    }
    inLink_ = false;
  }
  ++nextPage_;
  Headers(page);
}

void OggPageWalk::Headers(ogg_page* page) {
  if (ogg_page_bos(page)) {
    if (serials_.size() > 1 && headers_ < kHeaderPackets) {  // the link before ended in them
      refused_ = true;
      return;
    }
    ogg_stream_reset_serialno(&stream_, ogg_page_serialno(page));
    headers_ = 0;
  }
  if (headers_ == kHeaderPackets) return;
  ogg_stream_pagein(&stream_, page);
  // A packet points into the stream state, which the next page may move: each is copied.
  ogg_packet packet;
  while (headers_ < kHeaderPackets && ogg_stream_packetout(&stream_, &packet) == 1) {
    headerBytes_[headers_].assign(packet.packet, packet.packet + packet.bytes);
    headerPackets_[headers_] = packet;
    ++headers_;
  }
  if (headers_ < kHeaderPackets) return;
  for (int i = 0; i < kHeaderPackets; ++i) headerPackets_[i].packet = headerBytes_[i].data();
  if (!DecoderSetsUp(headerPackets_, kHeaderPackets)) refused_ = true;
  ogg_stream_reset(&stream_);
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
