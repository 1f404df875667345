/*
 * Parses a line-based text into an EffectDesc: a magic first line, variable lines, then techniques
 * holding passes, each pass with input lines and length-prefixed vertex and fragment blocks,
 * closed by an end line. Reader walks the bytes without copying. Parser remembers the pass being
 * filled and which sources it has seen, and finishes that pass whenever a technique, a pass or the
 * end arrives. Any failure stores a reason in error and returns false.
 */
#include "platform/effect_container.h"

#include <charconv>

namespace quarlo::platform {
namespace {

constexpr std::string_view kMagic = "quarlo effect 1";

class Reader {
 public:
  Reader(const void* bytes, size_t size)
      : p_(static_cast<const char*>(bytes)), end_(p_ + size) {}
  bool AtEnd() const { return p_ == end_; }
  // The next line without its line end; false when there is no complete line.
  bool Line(std::string_view& out) {
    const char* nl = p_;
    while (nl < end_ && *nl != '\n') ++nl;
    // A final line with no '\n' counts as incomplete, so even the end line must be terminated.
    if (nl == end_) return false;
    out = std::string_view(p_, static_cast<size_t>(nl - p_));
    p_ = nl + 1;
    return true;
  }
  // n bytes followed by a line end.
  bool Block(size_t n, std::string_view& out) {
    // The block is exactly n bytes and must be followed by '\n': n = 5 needs at least 6 bytes
    // left, with p_[5] being the line end.
    if (static_cast<size_t>(end_ - p_) < n + 1 || p_[n] != '\n') return false;
    out = std::string_view(p_, n);
    p_ += n + 1;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    size_t j = line.find(' ', i);
    if (j == std::string_view::npos) j = line.size();
    // Several spaces in a row give empty pieces that are skipped, so "a  b" yields two words; tabs
    // do not separate words.
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  return words;
}

bool Number(std::string_view text, uint32_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole word must be digits that fit in 32 bits: "12x", "-1" and "+1" all fail.
  return ec == std::errc() && end == text.data() + text.size();
}

bool ReadVariable(const std::vector<std::string_view>& w, EffectVariableDesc& v) {
  if (w.size() < 3) return false;
  v.name = std::string(w[2]);
  if (w[1] == "vector" && w.size() == 3) {
    v.kind = EffectVariableDesc::Vector;
  } else if (w[1] == "vectors" && w.size() == 4) {
    v.kind = EffectVariableDesc::Vectors;
    return Number(w[3], v.count) && v.count != 0 && v.count <= kEffectVectors;
  } else if (w[1] == "matrix" && w.size() == 3) {
    v.kind = EffectVariableDesc::Matrix;
  } else if (w[1] == "texture" && w.size() == 5) {
    v.kind = EffectVariableDesc::Texture;
    v.linear = w[3] == "linear";
    v.wrap = w[4] == "wrap";
    // The filter must be linear or point and the addressing wrap or clamp; any other word rejects
    // the line.
    return (v.linear || w[3] == "point") && (v.wrap || w[4] == "clamp");
  } else {
    return false;
  }
  return true;
}

// One read: the lines in order, the pass being read and which of its sources came.
class Parser {
 public:
  Parser(const void* bytes, size_t size, EffectDesc& out, std::string& error)
      : in_(bytes, size), out_(out), error_(error) {}

  bool Read() {
    std::string_view line;
    if (!in_.Line(line) || line != kMagic) return Fail("not an effect");
    for (;;) {
      if (!in_.Line(line)) return Fail("the effect ends early");
      const auto w = Words(line);
      if (w.empty()) return Fail("empty line");
      if (w[0] == "end" && w.size() == 1) {
        if (!FinishPass()) return false;
        // After end, any further byte makes the read fail.
        return in_.AtEnd() || Fail("bytes after the end");
      }
      if (!Step(w, line)) return false;
    }
  }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }

  // Every line but the first and the end.
  bool Step(const std::vector<std::string_view>& w, std::string_view line) {
    if (w[0] == "variable") return Variable(w);
    if (w[0] == "technique" && w.size() == 1) {
      // FinishPass clears pass_ before either vector grows, so pass_ never points into storage
      // that a reallocation moved.
      if (!FinishPass()) return false;
      out_.techniques.emplace_back();
      return true;
    }
    if (w[0] == "pass" && w.size() == 1) {
      if (out_.techniques.empty()) return Fail("a pass outside a technique");
      if (!FinishPass()) return false;
      pass_ = &out_.techniques.back().emplace_back();
      return true;
    }
    // Inputs come before the vertex source they feed.
    if (w[0] == "input" && w.size() == 5 && pass_ && !haveVertex_) return Input(w);
    if ((w[0] == "vertex" || w[0] == "fragment") && w.size() == 2 && pass_) return Source(w);
    return Fail("unknown line: " + std::string(line.substr(0, 40)));
  }

  bool Variable(const std::vector<std::string_view>& w) {
    if (!out_.techniques.empty()) return Fail("variables come before the techniques");
    EffectVariableDesc v;
    if (!ReadVariable(w, v)) return Fail("bad variable line");
    // The count before the increment equals kEffectTextures only for the texture past the limit.
    if (v.kind == EffectVariableDesc::Texture && textures_++ == kEffectTextures) {
      return Fail("too many textures");
    }
    out_.variables.push_back(std::move(v));
    return true;
  }

  bool Input(const std::vector<std::string_view>& w) {
    EffectInputDesc e;
    e.semantic = std::string(w[1]);
    if (!Number(w[2], e.index) || !Number(w[3], e.components) || e.components < 1 ||
        e.components > 4 || pass_->inputs.size() == kEffectInputs) {
      return Fail("bad input line");
    }
    e.attribute = std::string(w[4]);
    pass_->inputs.push_back(std::move(e));
    return true;
  }

  // A later block of the same stage takes the earlier one's place.
  bool Source(const std::vector<std::string_view>& w) {
    uint32_t n = 0;
    std::string_view source;
    if (!Number(w[1], n) || !in_.Block(n, source)) return Fail("bad source block");
    if (w[0] == "vertex") {
      pass_->vertex = source;
      haveVertex_ = true;
    } else {
      pass_->fragment = source;
      haveFragment_ = true;
    }
    return true;
  }

  bool FinishPass() {
    if (!pass_) return true;
    // Each pass needs both a vertex and a fragment source before anything else may follow it.
    if (!haveVertex_ || !haveFragment_) return Fail("a pass lacks a source");
    pass_ = nullptr;
    haveVertex_ = haveFragment_ = false;
    return true;
  }

  Reader in_;
  EffectDesc& out_;
  std::string& error_;
  EffectPassDesc* pass_ = nullptr;
  bool haveVertex_ = false, haveFragment_ = false;
  size_t textures_ = 0;
};

}  // namespace

bool ReadEffectContainer(const void* bytes, size_t size, EffectDesc& out, std::string& error) {
  // Cleared first so that a reused descriptor holds only this read; after a failure it keeps
  // whatever was read before the error.
  out = {};
  return Parser(bytes, size, out, error).Read();
}

}  // namespace quarlo::platform
