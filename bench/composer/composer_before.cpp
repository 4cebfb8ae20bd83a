// The tune's composer as it was before it became a library of its own: each sample worked
// out afresh (envelope, pan and all). Kept as the composer benchmark's baseline only.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "composer_before.h"

namespace composer_before {
namespace {

constexpr int kRate = 44100;
constexpr double kBeat = 0.75;  // seconds, 80 beats a minute
constexpr int kBeatsPerChord = 8;
constexpr int kChords = 8;
constexpr double kLength = kBeat * kBeatsPerChord * kChords;  // 48 s
constexpr std::size_t kFrames = static_cast<std::size_t>(kLength * kRate);
constexpr double kPi = 3.14159265358979323846;

double pitch(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Sine through a table: the synthesis writes tens of millions of samples.
class SineTable {
 public:
  SineTable() {
    for (std::size_t i = 0; i <= kSize; ++i) table_[i] = std::sin(2 * kPi * static_cast<double>(i) / kSize);
  }
  // phase in cycles
  double operator()(double phase) const {
    const double x = (phase - std::floor(phase)) * kSize;
    const auto i = static_cast<std::size_t>(x);
    const double f = x - static_cast<double>(i);
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  static constexpr std::size_t kSize = 4096;
  std::array<double, kSize + 1> table_{};
};

struct Mix {
  std::vector<float> left = std::vector<float>(kFrames), right = std::vector<float>(kFrames);
  // Adds one sample at time t (seconds) with a constant-power pan in -1..1.
  void add(std::size_t frame, double v, double pan) {
    const double a = (pan + 1) * kPi / 4;
    left[frame % kFrames] += static_cast<float>(v * std::cos(a));
    right[frame % kFrames] += static_cast<float>(v * std::sin(a));
  }
};

enum class Voice { pad, bass, bell, pluck };

// One note: start and held length in seconds. The sound rings on after the held length.
void note(Mix& mix, const SineTable& sine, Voice voice, double start, double held, int midi, double gain,
          double pan) {
  const double f = pitch(midi);
  double attack = 0.005, decay = 1.0, release = 0.4, tail = 3.0;
  switch (voice) {
    case Voice::pad: attack = 1.4, decay = 1e9, release = 1.6, tail = 5.0; break;
    case Voice::bass: attack = 0.04, decay = 1.8, release = 0.5, tail = 3.0; break;
    case Voice::bell: attack = 0.008, decay = 1.1, release = 0.6, tail = 4.0; break;
    case Voice::pluck: attack = 0.004, decay = 0.55, release = 0.3, tail = 2.0; break;
  }
  const auto first = static_cast<std::size_t>(start * kRate);
  const auto count = static_cast<std::size_t>((held + tail) * kRate);
  for (std::size_t n = 0; n < count; ++n) {
    const double t = static_cast<double>(n) / kRate;
    double env = std::min(1.0, t / attack) * std::exp(-t / decay);
    if (t > held) env *= std::exp(-(t - held) / (release / 4.6));  // about -40 dB by `release`
    if (env < 1e-5 && t > attack) break;
    double v = 0;
    switch (voice) {
      case Voice::pad:  // two voices a few cents apart beat slowly against each other
        v = sine(f * 1.0017 * t) + sine(f * 0.9983 * t + 0.3) + 0.3 * sine(2 * f * t) +
            0.12 * sine(3 * f * t);
        v *= 0.5;
        break;
      case Voice::bass: v = sine(f * t) + 0.25 * sine(2 * f * t + 0.1); break;
      case Voice::bell: {  // gentle two-operator FM: bright at the strike, mellow as it rings
        const double index = 1.1 * std::exp(-t / 0.35) + 0.12;
        v = sine(f * t + index * sine(f * t) / (2 * kPi)) + 0.08 * sine(4 * f * t);
        break;
      }
      case Voice::pluck: v = sine(f * t) + 0.35 * std::exp(-t / 0.12) * sine(2 * f * t); break;
    }
    mix.add(first + n, gain * env * v, pan);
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
      c.at = (c.at + 1) % c.line.size();
      out += y;
    }
    for (Comb& p : passes_) {
      const double y = p.line[p.at];
      p.line[p.at] = out + y * 0.5;
      p.at = (p.at + 1) % p.line.size();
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
const std::vector<Tone> kMelody[kChords] = {
    {{0, 1.5, 69}, {1.5, 0.5, 71}, {2, 1, 69}, {3, 1, 66}, {4, 2, 64}},
    {{0, 1.5, 74}, {1.5, 0.5, 71}, {2, 1, 69}, {3, 1, 71}, {4, 3, 66}},
    {{0, 1, 71}, {1, 1, 74}, {2, 2, 76}, {4, 1, 74}, {5, 1, 71}, {6, 2, 69}},
    {{0, 1, 64}, {1, 1, 66}, {2, 2, 69}, {4, 3.5, 64}},
    {{0, 1.5, 78}, {1.5, 0.5, 76}, {2, 1, 74}, {3, 1, 69}, {4, 2, 71}, {6, 2, 69}},
    {{0, 1.5, 71}, {1.5, 0.5, 74}, {2, 2, 76}, {4, 1, 74}, {5, 1, 71}},
    {{0, 1, 69}, {1, 1, 71}, {2, 1, 74}, {3, 1, 78}, {4, 3, 76}},
    {{0, 1, 74}, {1, 1, 76}, {2, 3, 69}},
};

// Which pad tone (an octave up) each beat plucks.
constexpr int kPluckOrder[kBeatsPerChord] = {0, 2, 1, 3, 2, 1, 3, 2};

Mix compose() {
  const SineTable sine;
  Mix mix;
  for (int c = 0; c < kChords; ++c) {
    const Chord& chord = kProgression[c];
    const double at = c * kBeatsPerChord * kBeat;
    const double span = kBeatsPerChord * kBeat;
    for (int i = 0; i < 4; ++i)
      note(mix, sine, Voice::pad, at, span, chord.pad[static_cast<std::size_t>(i)], 0.07, -0.45 + 0.3 * i);
    note(mix, sine, Voice::bass, at, 4 * kBeat, chord.bass, 0.22, 0);
    note(mix, sine, Voice::bass, at + 4 * kBeat, 4 * kBeat, chord.bass, 0.16, 0);
    for (const Tone& t : kMelody[c])
      note(mix, sine, Voice::bell, at + t.beat * kBeat, t.beats * kBeat, t.midi, 0.16, 0.15);
    for (int b = 0; b < kBeatsPerChord; ++b) {
      const double accent = b % 4 == 0 ? 1.0 : 0.7;
      note(mix, sine, Voice::pluck, at + b * kBeat + 0.5 * kBeat, 0.3 * kBeat,
           chord.pad[static_cast<std::size_t>(kPluckOrder[b])] + 12, 0.045 * accent,
           b % 2 == 0 ? -0.55 : 0.55);
    }
  }
  return mix;
}

// Runs the room over the loop, starting early enough that its echo of the end is in place
// when the start comes round.
void add_room(Mix& mix) {
  Room left(0), right(23);
  const std::size_t warm = static_cast<std::size_t>(6.0 * kRate);
  std::vector<float> wetL(kFrames), wetR(kFrames);
  for (std::size_t k = 0; k < warm + kFrames; ++k) {
    const std::size_t i = (kFrames - warm + k) % kFrames;
    const double in = 0.5 * (mix.left[i] + mix.right[i]) * 0.12;
    const double l = left(in), r = right(in);
    if (k >= warm) {
      wetL[i] = static_cast<float>(l);
      wetR[i] = static_cast<float>(r);
    }
  }
  for (std::size_t i = 0; i < kFrames; ++i) {
    mix.left[i] += wetL[i];
    mix.right[i] += wetR[i];
  }
}

void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

std::string ComposeTuneWav() {
  Mix mix = compose();
  add_room(mix);
  float peak = 0;
  for (std::size_t i = 0; i < kFrames; ++i)
    peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
  const double scale = peak > 0 ? std::pow(10.0, -3.0 / 20) / peak : 0;  // peak at -3 dBFS

  const std::uint32_t dataBytes = static_cast<std::uint32_t>(kFrames * 4);
  std::string wav;
  wav.reserve(44 + dataBytes);
  wav += "RIFF";
  put32(wav, 36 + dataBytes);
  wav += "WAVEfmt ";
  put32(wav, 16);
  put16(wav, 1);  // PCM
  put16(wav, 2);
  put32(wav, kRate);
  put32(wav, kRate * 4);
  put16(wav, 4);
  put16(wav, 16);
  wav += "data";
  put32(wav, dataBytes);
  for (std::size_t i = 0; i < kFrames; ++i) {
    for (const float s : {mix.left[i], mix.right[i]}) {
      const long v = std::lround(s * scale * 32767.0);
      put16(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32767L, 32767L))));
    }
  }
  return wav;
}

}  // namespace composer_before
