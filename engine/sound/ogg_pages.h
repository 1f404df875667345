// The page structure of an Ogg file, walked with libogg's own sync layer before libvorbisfile
// reads the file. libvorbisfile's page seek goes wrong on some damaged structures: it can
// take one page's header with another page's length (and write outside its buffer) or loop
// for ever. Those structures are refused here, and only ones that a real encoder never
// writes.
#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quarlo/abi.h"

namespace quarlo {

// Fed the file's bytes in order, the walk accepts a file whose pages:
// - follow one another with no byte skipped between them (no junk, no page whose checksum
//   fails), from the first byte of the file;
// - form links one after another: a first page (BOS, sequence 0) of a serial number no other
//   link has used, then pages of that serial only, numbered 1, 2, 3..., the last one marked
//   EOS;
// - are flagged as continued exactly when the page before ended inside a packet;
// - carry a granule position exactly when a packet ends on them, never less than the one
//   before in the link (so the EOS page, which ends the link's last packet, carries one);
// - are of version 0;
// and whose links each hold their three header packets, which libvorbis reads and sets up a
// decoder from: when it cannot set one up, libvorbis leaves the link's codebooks half made,
// and libvorbisfile, trying again at its next seek, decodes with them and divides by 0.
// (libvorbisfile refuses a file with a link cut short inside its headers or headers it
// cannot read, but leaks what it had read of them.)
// Bytes after the last page are not looked at, and a file that ends inside a link (cut
// short) is taken as it is: libvorbisfile plays what its pages hold.
class OggPageWalk {
 public:
  OggPageWalk();
  ~OggPageWalk();
  OggPageWalk(const OggPageWalk&) = delete;
  OggPageWalk& operator=(const OggPageWalk&) = delete;

  // Takes the file's next n bytes. False once the structure is refused; the bytes that
  // follow are then not looked at.
  bool Take(const void* bytes, size_t n);
  // Whether the file, as far as it has been taken, may be read by libvorbisfile.
  bool Accepted() const { return !refused_ && (serials_.empty() || headers_ == kHeaderPackets); }

 private:
  void Check(ogg_page* page);
  // Gathers a link's three header packets from its pages and has libvorbis set up a
  // decoder with them.
  void Headers(ogg_page* page);

  static constexpr int kHeaderPackets = 3;  // identification, comment, setup
  ogg_sync_state sync_;
  ogg_stream_state stream_;
  int headers_ = 0;  // of the link, come out of its pages so far
  ogg_packet headerPackets_[kHeaderPackets];
  std::vector<unsigned char> headerBytes_[kHeaderPackets];
  bool refused_ = false;
  bool skipped_ = false;     // bytes were skipped since the last page
  bool inLink_ = false;      // between a link's first page and its EOS page
  uint32_t nextPage_ = 0;    // the sequence number the link's next page must have
  bool inPacket_ = false;    // the last page ended inside a packet
  int64_t granule_ = 0;      // the last one the link's pages carried (INT64_MIN: none yet)
  std::vector<uint32_t> serials_;  // of the links seen, the last one the link's
};

// Reads the stream from where it stands to its end through the walk, then moves it back to
// its start. False when the structure is refused or the stream cannot be read or moved.
bool OggPagesReadable(Stream* stream);

}  // namespace quarlo
