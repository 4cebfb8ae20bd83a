// The background tune: a calm 48-second loop in D major (16 bars at 80 beats a minute), a soft
// pad, a round bass, a bell-like melody and a few plucked chord tones, in a small room.
// Everything is rendered on a circle: a note that rings past the end goes on at the start, and
// the room is run until its echo of the end has reached the start, so the loop has no seam.
//
// The work goes in sections, each of which can stop after any frame and go on later: silence
// (the mix cleared), the notes one after another in the score's order (so every sample sums its
// notes in the same order however the work is cut), the room, the 16-bit encoding.
// What makes it quick leaves every value as it was: a note's envelope depends only on its voice
// and held length, so it is worked out once for all notes that share them; a note's pan is
// worked out once, not per sample.
#include "composer/composer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace composer {
namespace {

constexpr int kRate = 44100;
constexpr double kBeat = 0.75;  // seconds, 80 beats a minute
constexpr int kBeatsPerChord = 8;
constexpr int kChords = 8;
constexpr double kLength = kBeat * kBeatsPerChord * kChords;  // 48 s
constexpr std::size_t kFrames = static_cast<std::size_t>(kLength * kRate);
constexpr double kPi = 3.14159265358979323846;
// The room runs this long before the loop's start, so its echo of the end is in place there.
constexpr std::size_t kRoomWarm = static_cast<std::size_t>(6.0 * kRate);
constexpr std::size_t kWavHeader = 44;

// The time of a note's sample n.
double Seconds(std::size_t n) { return static_cast<double>(static_cast<long long>(n)) / kRate; }

double pitch(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Sine through a table: the synthesis reads tens of millions of samples.
class SineTable {
 public:
  SineTable() {
    for (std::size_t i = 0; i <= kSize; ++i) table_[i] = std::sin(2 * kPi * static_cast<double>(i) / kSize);
  }
  // phase in cycles. floor is one instruction in WebAssembly, where the tune is composed while
  // a page waits; an int is the cheapest conversion there.
  double operator()(double phase) const {
    const double x = (phase - std::floor(phase)) * kSize;
    const int whole = static_cast<int>(x);
    const auto i = static_cast<std::size_t>(whole);
    const double f = x - static_cast<double>(whole);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  static constexpr std::size_t kSize = 4096;
  std::array<double, kSize + 1> table_{};
};

const SineTable& Sine() {
  static const SineTable table;
  return table;
}

enum class Voice { pad, bass, bell, pluck };

struct Shape {
  double attack, decay, release, tail;  // seconds; the sound rings on for `tail` after it is let go
};

Shape ShapeOf(Voice voice) {
  switch (voice) {
    case Voice::pad: return {1.4, 1e9, 1.6, 5.0};
    case Voice::bass: return {0.04, 1.8, 0.5, 3.0};
    case Voice::bell: return {0.008, 1.1, 0.6, 4.0};
    case Voice::pluck: return {0.004, 0.55, 0.3, 2.0};
  }
  return {0.005, 1.0, 0.4, 3.0};
}

// The loudness of a voice held for one length, sample by sample from the note's start: the
// same for every note of that voice and length, so it is filled in once, as far as the notes
// have needed it.
struct Envelope {
  Voice voice;
  double held;
  std::size_t count;   // the most a note may ring: held and tail
  std::size_t length;  // how long it rings: count, or up to the first silent sample
  std::size_t end;     // where the note stops, once `ended`
  bool ended = false;
  std::size_t users = 0;  // notes still to be rendered with it
  std::vector<double> level;

  Envelope(Voice v, double heldFor)
      : voice(v),
        held(heldFor),
        count(static_cast<std::size_t>((heldFor + ShapeOf(v).tail) * kRate)),
        length(Length()),
        end(count) {}

  // The loudness t seconds after the start.
  double At(double t) const {
    const Shape s = ShapeOf(voice);
    double env = std::min(1.0, t / s.attack) * std::exp(-t / s.decay);
    if (t > held) env *= std::exp(-(t - held) / (s.release / 4.6));  // about -40 dB by `release`
    return env;
  }
  // Past the attack the note fades for good: where it falls below hearing it stops.
  bool Silent(double env, double t) const { return env < 1e-5 && t > ShapeOf(voice).attack; }

  // Works out the samples up to `to` (or to the end).
  void Fill(std::size_t to) {
    if (level.capacity() == 0) level.reserve(length);
    to = std::min(to, count);
    while (!ended && level.size() < to) {
      const std::size_t n = level.size();
      const double t = Seconds(n);
      const double env = At(t);
      if (Silent(env, t)) {
        end = n;
        ended = true;
        break;
      }
      level.push_back(env);
    }
    if (level.size() == count) ended = true;
  }

 private:
  // How many samples a note rings, so the level takes just that much memory (a page's memory
  // never shrinks): past the attack the loudness only falls, so halving finds the first
  // silent sample. Fill decides by itself; this only sizes.
  // (Needs voice, held and count set.)
  std::size_t Length() const {
    std::size_t lo = 0, hi = count;  // the first silent sample lies in [lo, hi]; count: none
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const double t = Seconds(mid);
      if (Silent(At(t), t))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }
};

// A voice's own swell, sample by sample from the note's start, whatever the held length: the
// bell's brightness, the pluck's overtone.
struct Swell {
  std::vector<double> values;
  std::size_t users = 0;    // notes of the voice still to be rendered
  std::size_t longest = 0;  // samples of the longest of them

  void Fill(Voice voice, std::size_t to) {
    if (voice != Voice::bell && voice != Voice::pluck) return;
    if (values.capacity() == 0) values.reserve(longest);
    while (values.size() < to) {
      const double t = Seconds(values.size());
      values.push_back(voice == Voice::bell ? 1.1 * std::exp(-t / 0.35) + 0.12 : 0.35 * std::exp(-t / 0.12));
    }
  }
};

struct Note {
  Voice voice;
  std::size_t first;  // frame of the start
  double f, gain;
  double left, right;  // the constant-power pan's share on each side
  std::size_t envelope;
};

struct Mix {
  std::vector<float> left, right;
};

// Adds samples [from, to) of a note; synth(t, n) gives the voice's wave at that time.
template <typename Synth>
void Render(const Note& note, const Envelope& e, std::size_t from, std::size_t to, Mix& mix, Synth synth) {
  std::size_t frame = (note.first + from) % kFrames;
  for (std::size_t n = from; n < to; ++n) {
    const double t = Seconds(n);
    const double v = note.gain * e.level[n] * synth(t, n);
    mix.left[frame] += static_cast<float>(v * note.left);
    mix.right[frame] += static_cast<float>(v * note.right);
    if (++frame == kFrames) frame = 0;
  }
}

void RenderNote(const Note& note, const Envelope& e, const Swell& swell, std::size_t from, std::size_t to,
                Mix& mix) {
  const SineTable& sine = Sine();
  const double f = note.f;
  switch (note.voice) {
    case Voice::pad: {  // two voices a few cents apart beat slowly against each other
      const double up = f * 1.0017, down = f * 0.9983, octave = 2 * f, fifth = 3 * f;
      Render(note, e, from, to, mix, [&](double t, std::size_t) {
        double v = sine(up * t) + sine(down * t + 0.3) + 0.3 * sine(octave * t) + 0.12 * sine(fifth * t);
        v *= 0.5;
        return v;
      });
      break;
    }
    case Voice::bass: {
      const double octave = 2 * f;
      Render(note, e, from, to, mix,
             [&](double t, std::size_t) { return sine(f * t) + 0.25 * sine(octave * t + 0.1); });
      break;
    }
    case Voice::bell: {  // gentle two-operator FM: bright at the strike, mellow as it rings
      const double high = 4 * f;
      const double* index = swell.values.data();
      Render(note, e, from, to, mix, [&](double t, std::size_t n) {
        const double ft = f * t;
        return sine(ft + index[n] * sine(ft) / (2 * kPi)) + 0.08 * sine(high * t);
      });
      break;
    }
    case Voice::pluck: {
      const double octave = 2 * f;
      const double* overtone = swell.values.data();
      Render(note, e, from, to, mix,
             [&](double t, std::size_t n) { return sine(f * t) + overtone[n] * sine(octave * t); });
      break;
    }
  }
}

// A small stereo room after Schroeder and Moorer: damped combs into all-passes.
class Room {
 public:
  explicit Room(int spread) {
    const int combs[4] = {1116, 1188, 1277, 1356};
    const int passes[2] = {556, 441};
    for (int i = 0; i < 4; ++i) combs_[i].line.assign(static_cast<std::size_t>(combs[i] + spread), 0.0);
    for (int i = 0; i < 2; ++i) passes_[i].line.assign(static_cast<std::size_t>(passes[i] + spread), 0.0);
  }
  double operator()(double in) {
    double out = 0;
    for (Comb& c : combs_) {
      const double y = c.line[c.at];
      c.low = y * (1 - kDamp) + c.low * kDamp;
      c.line[c.at] = in + c.low * kFeedback;
      if (++c.at == c.line.size()) c.at = 0;
      out += y;
    }
    for (Comb& p : passes_) {
      const double y = p.line[p.at];
      p.line[p.at] = out + y * 0.5;
      if (++p.at == p.line.size()) p.at = 0;
      out = y - out;
    }
    return out;
  }

 private:
  static constexpr double kFeedback = 0.83;
  static constexpr double kDamp = 0.3;
  struct Comb {
    std::vector<double> line;
    std::size_t at = 0;
    double low = 0;
  };
  Comb combs_[4];
  Comb passes_[2];
};

struct Chord {
  int bass;
  std::array<int, 4> pad;
};

// Dmaj7, Bm7, Gmaj7, A, D/F#, Em7, Gmaj9, Asus4 (and back to Dmaj7).
constexpr Chord kProgression[kChords] = {
    {50, {50, 57, 61, 66}}, {47, {54, 57, 59, 62}}, {43, {55, 59, 62, 66}}, {45, {57, 59, 61, 64}},
    {42, {54, 57, 62, 69}}, {40, {52, 59, 62, 67}}, {43, {55, 59, 66, 69}}, {45, {57, 62, 64, 69}},
};

struct Tone {
  double beat, beats;  // within the chord's eight beats
  int midi;
};

// The melody, one phrase a chord, on the notes of the D major pentatonic scale.
const std::vector<Tone>& Melody(int chord) {
  static const std::vector<Tone> melody[kChords] = {
      {{0, 1.5, 69}, {1.5, 0.5, 71}, {2, 1, 69}, {3, 1, 66}, {4, 2, 64}},
      {{0, 1.5, 74}, {1.5, 0.5, 71}, {2, 1, 69}, {3, 1, 71}, {4, 3, 66}},
      {{0, 1, 71}, {1, 1, 74}, {2, 2, 76}, {4, 1, 74}, {5, 1, 71}, {6, 2, 69}},
      {{0, 1, 64}, {1, 1, 66}, {2, 2, 69}, {4, 3.5, 64}},
      {{0, 1.5, 78}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 1, 69}, {4, 2, 71}, {6, 2, 69}},
      {{0, 1.5, 71}, {1.5, 0.5, 74}, {2, 2, 76}, {4, 1, 74}, {5, 1, 71}},
      {{0, 1, 69}, {1, 1, 71}, {2, 1, 74}, {3, 1, 78}, {4, 3, 76}},
      {{0, 1, 74}, {1, 1, 76}, {2, 3, 69}},
  };
  return melody[chord];
}

// Which pad tone (an octave up) each beat plucks.
constexpr int kPluckOrder[kBeatsPerChord] = {0, 2, 1, 3, 2, 1, 3, 2};

// Every note of the loop in the order it is mixed, and the envelopes they share.
struct Score {
  std::vector<Note> notes;
  std::vector<Envelope> envelopes;
  std::array<Swell, 4> swells;  // by voice

  Swell& SwellOf(Voice voice) { return swells[static_cast<std::size_t>(voice)]; }

  // start and held in seconds; pan from -1 (left) to 1 (right)
  void Add(Voice voice, double start, double held, int midi, double gain, double pan) {
    std::size_t e = 0;
    while (e < envelopes.size() && !(envelopes[e].voice == voice && envelopes[e].held == held)) ++e;
    if (e == envelopes.size()) envelopes.emplace_back(voice, held);
    ++envelopes[e].users;
    Swell& swell = SwellOf(voice);
    ++swell.users;
    swell.longest = std::max(swell.longest, envelopes[e].length);
    const double a = (pan + 1) * kPi / 4;
    notes.push_back(
        {voice, static_cast<std::size_t>(start * kRate), pitch(midi), gain, std::cos(a), std::sin(a), e});
  }
};

Score Compose() {
  Score score;
  for (int c = 0; c < kChords; ++c) {
    const Chord& chord = kProgression[c];
    const double at = c * kBeatsPerChord * kBeat;
    const double span = kBeatsPerChord * kBeat;
    for (int i = 0; i < 4; ++i)
      score.Add(Voice::pad, at, span, chord.pad[static_cast<std::size_t>(i)], 0.07, -0.45 + 0.3 * i);
    score.Add(Voice::bass, at, 4 * kBeat, chord.bass, 0.22, 0);
    score.Add(Voice::bass, at + 4 * kBeat, 4 * kBeat, chord.bass, 0.16, 0);
    for (const Tone& t : Melody(c))
      score.Add(Voice::bell, at + t.beat * kBeat, t.beats * kBeat, t.midi, 0.16, 0.15);
    for (int b = 0; b < kBeatsPerChord; ++b) {
      const double accent = b % 4 == 0 ? 1.0 : 0.7;
      score.Add(Voice::pluck, at + b * kBeat + 0.5 * kBeat, 0.3 * kBeat,
                chord.pad[static_cast<std::size_t>(kPluckOrder[b])] + 12, 0.045 * accent,
                b % 2 == 0 ? -0.55 : 0.55);
    }
  }
  return score;
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}
void PutText(std::vector<std::uint8_t>& out, const char (&text)[5]) { out.insert(out.end(), text, text + 4); }

enum class Section { silence, notes, room, encode, done };

}  // namespace

struct TuneComposer::Work {
  Section section = Section::silence;
  Score score = Compose();
  Mix mix;
  std::size_t note = 0, at = 0;  // the note and its sample, or the frame of the pass
  Room left{0}, right{23};
  float peak = 0;
  double scale = 0;
  std::vector<std::uint8_t> wav;
  double done = 0, total = 0;

  Work() {
    total = 2.0 * kFrames + static_cast<double>(kRoomWarm + kFrames);
    for (const Note& n : score.notes) total += static_cast<double>(score.envelopes[n.envelope].count);
  }

  // Each section does at most `budget` frames and returns how many it did; at its end it hands
  // on to the next.
  std::size_t Silence(std::size_t budget) {
    const std::size_t n = std::min(budget, kFrames - mix.left.size());
    if (mix.left.empty()) {
      mix.left.reserve(kFrames);
      mix.right.reserve(kFrames);
    }
    mix.left.resize(mix.left.size() + n);
    mix.right.resize(mix.right.size() + n);
    if (mix.left.size() == kFrames) section = Section::notes;
    return n;
  }

  std::size_t Notes(std::size_t budget) {
    const Note& n = score.notes[note];
    Envelope& e = score.envelopes[n.envelope];
    const std::size_t to = at + std::min(budget, e.count - at);
    e.Fill(to);
    const std::size_t stop = std::min(to, e.level.size());
    Swell& swell = score.SwellOf(n.voice);
    swell.Fill(n.voice, stop);
    RenderNote(n, e, swell, at, stop, mix);
    const std::size_t did = stop - at;
    at = stop;
    if (at == e.count || (e.ended && at == e.end)) {
      done += static_cast<double>(e.count - at);  // the silent rest counts as done
      // Worked-out values nothing will read again go at once: the page's memory is the limit.
      if (--e.users == 0) e.level = {};
      if (--swell.users == 0) swell.values = {};
      at = 0;
      if (++note == score.notes.size()) section = Section::room;
    }
    return did;
  }

  // The room over the loop, its output added to the mix where it lands.
  std::size_t RoomPass(std::size_t budget) {
    const std::size_t n = std::min(budget, kRoomWarm + kFrames - at);
    std::size_t i = (kFrames - kRoomWarm + at) % kFrames;
    for (std::size_t k = at; k < at + n; ++k) {
      const double in = 0.5 * (mix.left[i] + mix.right[i]) * 0.12;
      const double l = left(in), r = right(in);
      if (k >= kRoomWarm) {
        mix.left[i] += static_cast<float>(l);
        mix.right[i] += static_cast<float>(r);
        peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
      }
      if (++i == kFrames) i = 0;
    }
    at += n;
    if (at == kRoomWarm + kFrames) {
      at = 0;
      section = Section::encode;
    }
    return n;
  }

  std::size_t Encode(std::size_t budget) {
    if (at == 0) {
      scale = peak > 0 ? std::pow(10.0, -3.0 / 20) / peak : 0;  // peak at -3 dBFS
      const auto dataBytes = static_cast<std::uint32_t>(kFrames * 4);
      wav.reserve(kWavHeader + dataBytes);
      PutText(wav, "RIFF");
      Put32(wav, 36 + dataBytes);
      PutText(wav, "WAVE");
      PutText(wav, "fmt ");
      Put32(wav, 16);
      Put16(wav, 1);  // PCM
      Put16(wav, 2);
      Put32(wav, kRate);
      Put32(wav, kRate * 4);
      Put16(wav, 4);
      Put16(wav, 16);
      PutText(wav, "data");
      Put32(wav, dataBytes);
    }
    const std::size_t n = std::min(budget, kFrames - at);
    for (std::size_t i = at; i < at + n; ++i) {
      for (const float s : {mix.left[i], mix.right[i]}) {
        const long v = std::lround(s * scale * 32767.0);
        Put16(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32767L, 32767L))));
      }
    }
    at += n;
    if (at == kFrames) {
      section = Section::done;
      mix = {};
    }
    return n;
  }
};

TuneComposer::TuneComposer() : work_(std::make_unique<Work>()) {}
TuneComposer::~TuneComposer() = default;
TuneComposer::TuneComposer(TuneComposer&&) noexcept = default;
TuneComposer& TuneComposer::operator=(TuneComposer&&) noexcept = default;

bool TuneComposer::Step(std::size_t maxFrames) {
  Work& w = *work_;
  while (maxFrames > 0 && w.section != Section::done) {
    std::size_t did = 0;
    switch (w.section) {
      case Section::silence: did = w.Silence(maxFrames); break;
      case Section::notes: did = w.Notes(maxFrames); break;
      case Section::room: did = w.RoomPass(maxFrames); break;
      case Section::encode: did = w.Encode(maxFrames); break;
      case Section::done: break;
    }
    maxFrames -= did;
    w.done += static_cast<double>(did);
  }
  return Done();
}

bool TuneComposer::Done() const { return work_->section == Section::done; }

const std::vector<std::uint8_t>& TuneComposer::Wav() const { return work_->wav; }

std::vector<std::uint8_t> TuneComposer::TakeWav() { return std::move(work_->wav); }

double TuneComposer::Progress() const {
  if (Done()) return 1.0;
  return std::min(work_->done / work_->total, 1.0);
}

std::vector<std::uint8_t> ComposeTuneWav() {
  TuneComposer composer;
  composer.Step(static_cast<std::size_t>(-1));
  return composer.TakeWav();
}

}  // namespace composer
