/*
 * Builds a pack as two 64-bit little-endian header words, taken from KeyCheck of the key and
 * MaskCount of the resource count, followed by one record per resource. A record is a length byte,
 * the name as little-endian UTF-16 units, a 64-bit payload length and the payload. Each finished
 * record is passed through a fresh Keystream for the key, along with its starting offset in the
 * file. FromUtf8 turns UTF-8 text into the UTF-16 names that WritePack checks.
 */
#include "pack_writer.h"

#include <set>
#include <stdexcept>

#include "file/pack_format.h"
#include "quarlo/bytes.h"

namespace quarlo::pack {
namespace {

void PutLE64(std::string& out, uint64_t v) {
  uint8_t bytes[8];
  StoreLE64(bytes, v);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

std::string WritePack(int64_t key, const std::vector<Resource>& resources) {
  // Every name is checked before any output is built, so bad input throws without producing a
  // partial pack; duplicates are exact matches of units.
  std::set<std::u16string> seen;
  for (const Resource& r : resources) {
    if (r.name.size() > static_cast<size_t>(kMaxNameUnits)) {
      throw std::invalid_argument("a resource name is longer than 32 units");
    }
    if (!seen.insert(r.name).second) throw std::invalid_argument("a resource name is given twice");
  }

  std::string out;
  PutLE64(out, KeyCheck(key));
  PutLE64(out, MaskCount(resources.size()));
  for (const Resource& r : resources) {
    const size_t start = out.size();
    // A single byte is enough because the check above limits names to kMaxNameUnits.
    out += static_cast<char>(r.name.size());
    for (char16_t u : r.name) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    }
    PutLE64(out, r.bytes.size());
    out += r.bytes;
    // Each record is passed through its own Keystream along with the offset where that record
    // starts in the file.
    Keystream(key).Apply(reinterpret_cast<uint8_t*>(out.data()) + start, out.size() - start, start);
  }
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Continuation bytes (0x80 to 0xBF), 0xC0, 0xC1 and any byte from 0xF5 up get -1 and are
    // rejected.
    const int extra = lead < 0x80                   ? 0
                      : lead >= 0xF0 && lead < 0xF5 ? 3
                      : lead >= 0xE0                ? 2
                      : lead >= 0xC2                ? 1
                                                    : -1;
    // Also rejects a sequence cut short by the end of the text.
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) {
      throw std::invalid_argument("malformed UTF-8");
    }
    // The lead keeps 5, 4 or 3 payload bits for 1, 2 or 3 extra bytes (0x3F >> extra).
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((cont & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8");
      c = (c << 6) | (cont & 0x3F);
    }
    static constexpr char32_t kMinOf[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, such as a two-byte encoding of a value below 0x80, as well as values
    // past U+10FFFF and surrogate code points.
    if (c < kMinOf[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      throw std::invalid_argument("malformed UTF-8");
    }
    if (c >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 gives 0xF600, so 0xD800 + 0x3D = 0xD83D, then 0xDC00
      // + 0x200 = 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace quarlo::pack
