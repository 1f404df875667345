// Writes a test sound as Ogg Vorbis: a steady tone, a tone that steps up every second (so
// that what plays tells the time), a sweep, or silence.
//   sound_gen OUT SECONDS [--freq HZ] [--to HZ] [--step HZ] [--amp A] [--rate HZ] [--channels N]
//             [--then SECONDS [options...]]...
// --freq: the tone (default 440); --to: sweep linearly from --freq to this by the end;
// --step: add this many Hz at each whole second; --amp: peak 0..1 (default 0.5; 0 is
// silence); --rate: samples per second (default 44100); --channels: 1 or 2 (default 2).
// --then starts another link of a chained file, a sound of its own with its own options
// (each link has its own serial number, as in files joined end to end).
// A length of 0 gives a sound without samples. The same arguments always give the same
// bytes.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One link of the file (a plain file has one).
struct Options {
  double seconds = 0.0;
  double freq = 440.0, to = -1.0, step = 0.0, amp = 0.5;
  long rate = 44100;
  int channels = 2;
};

bool Valid(const Options& o) {
  return o.seconds >= 0.0 && o.rate > 0 && (o.channels == 1 || o.channels == 2) && o.amp >= 0.0 &&
         o.amp <= 1.0;
}

bool Parse(int argc, char** argv, std::string* out, std::vector<Options>* links) {
  if (argc < 3) return false;
  *out = argv[1];
  links->push_back({.seconds = std::atof(argv[2])});
  for (int i = 3; i < argc; i += 2) {
    if (i + 1 >= argc) return false;
    const std::string flag = argv[i];
    const double v = std::atof(argv[i + 1]);
    Options* o = &links->back();
    if (flag == "--then") {
      if (!Valid(*o)) return false;
      links->push_back({.seconds = v});
    } else if (flag == "--freq") o->freq = v;
    else if (flag == "--to") o->to = v;
    else if (flag == "--step") o->step = v;
    else if (flag == "--amp") o->amp = v;
    else if (flag == "--rate") o->rate = static_cast<long>(v);
    else if (flag == "--channels") o->channels = static_cast<int>(v);
    else return false;
  }
  return Valid(links->back());
}

// The frequency at time t seconds of a sound len seconds long.
double FreqAt(const Options& o, double t) {
  double f = o.freq + o.step * std::floor(t);
  if (o.to >= 0.0) f += (o.to - o.freq) * t / o.seconds;
  return f;
}

bool WritePages(ogg_stream_state* os, FILE* f, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(os, &page) : ogg_stream_pageout(os, &page)) {
    if (std::fwrite(page.header, 1, page.header_len, f) != static_cast<size_t>(page.header_len) ||
        std::fwrite(page.body, 1, page.body_len, f) != static_cast<size_t>(page.body_len)) {
      return false;
    }
  }
  return true;
}

bool Encode(const Options& o, int serial, FILE* f) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, o.channels, o.rate, 0.4f) != 0) return false;
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);  // a fixed serial number keeps the output the same

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  bool ok = WritePages(&os, f, true);

  const long frames = std::lround(o.seconds * static_cast<double>(o.rate));
  const long chunk = 4096;
  double phase = 0.0;
  for (long done = 0; ok && done <= frames;) {
    const long n = std::min(chunk, frames - done);
    if (n > 0) {
      float** in = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(done + i) / static_cast<double>(o.rate);
        const auto s = static_cast<float>(o.amp * std::sin(phase));
        phase = std::fmod(phase + 2.0 * M_PI * FreqAt(o, t) / static_cast<double>(o.rate), 2.0 * M_PI);
        for (int c = 0; c < o.channels; ++c) in[c][i] = s;
      }
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0 marks the end
    done += n > 0 ? n : 1;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        ok = ok && WritePages(&os, f, false);
      }
    }
  }
  ok = ok && WritePages(&os, f, true);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::vector<Options> links;
  if (!Parse(argc, argv, &out, &links)) {
    std::fprintf(stderr,
                 "usage: %s OUT SECONDS [--freq HZ] [--to HZ] [--step HZ] [--amp A] [--rate HZ] "
                 "[--channels N] [--then SECONDS [options...]]...\n",
                 argv[0]);
    return 2;
  }
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) {
    std::perror(out.c_str());
    return 1;
  }
  bool ok = true;
  for (size_t i = 0; i < links.size() && ok; ++i) ok = Encode(links[i], static_cast<int>(i) + 1, f);
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], out.c_str());
    std::remove(out.c_str());
    return 1;
  }
  return 0;
}
