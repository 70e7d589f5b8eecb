#include "game/presentation/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/Log.h"
#include "game/presentation/MusicScore.h"

namespace zuno {
namespace {

constexpr double kTwoPi = 6.283185307179586;

float Midi(double note) { return static_cast<float>(440.0 * std::pow(2.0, (note - 69.0) / 12.0)); }

// Sine by table with 32-bit fixed-point phase: synthesis runs at start-up and must stay quick
// even in debug builds.
class Sine {
 public:
  static constexpr int kBits = 12;
  static constexpr int kSize = 1 << kBits;
  Sine() {
    for (int i = 0; i <= kSize; ++i) table_[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSize));
  }
  // One turn of the phase is 2^32; the top kBits index the table, the rest interpolate.
  const float* data() const { return table_.data(); }

 private:
  std::array<float, kSize + 1> table_{};
};

const Sine& SineTable() {
  static const Sine sine;
  return sine;
}

// Deterministic white noise, independent of the game's random sequence.
class Noise {
 public:
  explicit Noise(uint32_t seed) : x_(seed ? seed : 1u) {}
  float Next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return static_cast<float>(x_) / 2147483648.f - 1.f;
  }

 private:
  uint32_t x_;
};

// State-variable filter: low-pass and band-pass outputs of one resonant stage.
class Filter {
 public:
  Filter(float cutoff, float q, int rate)
      : f_(2.f * static_cast<float>(std::sin(3.141592653589793 * cutoff / rate))), damp_(1.f / q) {}
  void Process(float x) {
    low_ += f_ * band_;
    const float high = x - low_ - damp_ * band_;
    band_ += f_ * high;
  }
  float low() const { return low_; }
  float band() const { return band_; }

 private:
  float f_, damp_;
  float low_ = 0.f, band_ = 0.f;
};

struct Buffer {
  Buffer(int rate_, double seconds, bool wrap_ = false)
      : rate(rate_), s(static_cast<size_t>(std::lround(seconds * rate_))), wrap(wrap_) {}
  int rate;
  std::vector<float> s;
  bool wrap;  // notes running past the end continue at the start: the loop has no seam
  void Add(long i, float v) {
    const long n = static_cast<long>(s.size());
    if (wrap)
      i = ((i % n) + n) % n;
    else if (i < 0 || i >= n)
      return;
    s[static_cast<size_t>(i)] += v;
  }
  long Index(double seconds) const { return std::lround(seconds * rate); }
};

struct Partial {
  float ratio;
  float amp;
  float decay = 0.f;  // extra fading, per second: upper partials die sooner, which sounds natural
};

struct Timbre {
  std::vector<Partial> partials{{1.f, 1.f}};
  float attack = 0.005f;  // seconds of raised-cosine rise
  float decay = 0.3f;     // time constant of the exponential fall; 0 holds
  float release = 0.03f;  // raised-cosine fade at the end of the note
  float vibratoRate = 0.f;
  float vibratoDepth = 0.f;  // fraction of the frequency
  float vibratoDelay = 0.f;
};

struct Steady {
  double hz;
  double operator()(double) const { return hz; }
};

// One note whose frequency may move: freq(t) in Hz, t in seconds from the note's start.
// The inner loop works on plain arrays so that debug builds synthesise quickly too.
template <typename Freq>
void Tone(Buffer& b, double start, double duration, float amp, const Timbre& tb, Freq freq) {
  constexpr int kFracBits = 32 - Sine::kBits;
  constexpr float kFracScale = 1.f / static_cast<float>(1u << kFracBits);
  constexpr uint32_t kFracMask = (1u << kFracBits) - 1u;
  constexpr size_t kMaxPartials = 8;
  const float* table = SineTable().data();
  float* out = b.s.data();
  const long size = static_cast<long>(b.s.size());
  long at = b.Index(start);
  if (b.wrap) at = ((at % size) + size) % size;
  const long n = std::lround(duration * b.rate);
  const double nyquist = 0.45 * b.rate;
  const double toPhase = 4294967296.0 / b.rate;
  const size_t count = std::min(tb.partials.size(), kMaxPartials);
  const bool steady = std::is_same_v<Freq, Steady> && tb.vibratoDepth <= 0.f;

  uint32_t phase[kMaxPartials] = {};
  uint32_t step[kMaxPartials] = {};
  float ratio[kMaxPartials] = {};
  float level[kMaxPartials] = {};
  float gain[kMaxPartials] = {};
  // Fades as per-sample factors, so the loop multiplies instead of calling exp.
  float fade[kMaxPartials] = {};
  float fadeStep[kMaxPartials] = {};
  for (size_t p = 0; p < count; ++p) {
    const double pf = freq(0.0) * tb.partials[p].ratio;
    ratio[p] = tb.partials[p].ratio;
    level[p] = tb.partials[p].amp;
    step[p] = static_cast<uint32_t>(static_cast<int64_t>(pf * toPhase));
    gain[p] = pf < nyquist ? tb.partials[p].amp : 0.f;
    fade[p] = 1.f;
    fadeStep[p] = static_cast<float>(std::exp(-tb.partials[p].decay / b.rate));
  }
  const double fallStep = tb.decay > 0.f ? std::exp(-1.0 / (tb.decay * b.rate)) : 1.0;
  const uint32_t vibratoStep = static_cast<uint32_t>(static_cast<int64_t>(tb.vibratoRate * toPhase));
  const long vibratoStart = std::lround(tb.vibratoDelay * b.rate);
  const long attackEnd = std::lround(tb.attack * b.rate);
  const long releaseStart = n - std::lround(tb.release * b.rate);
  uint32_t vibratoPhase = 0;
  double fall = 1.0;

  for (long i = 0; i < n; ++i, ++at, fall *= fallStep) {
    if (at >= size) {
      if (!b.wrap) break;
      at = 0;
    }
    if (!steady) {
      const double t = static_cast<double>(i) / b.rate;
      double f = freq(t);
      if (tb.vibratoDepth > 0.f && i > vibratoStart) {
        const double ramp = std::min(1.0, (t - tb.vibratoDelay) / 0.15);
        const uint32_t k = vibratoPhase >> kFracBits;
        f *= 1.0 + tb.vibratoDepth * ramp * table[k];
        vibratoPhase += vibratoStep;
      }
      for (size_t p = 0; p < count; ++p) {
        const double pf = f * ratio[p];
        step[p] = static_cast<uint32_t>(static_cast<int64_t>(pf * toPhase));
        gain[p] = pf < nyquist ? level[p] : 0.f;
      }
    }
    float v = 0.f;
    for (size_t p = 0; p < count; ++p) {
      const uint32_t x = phase[p];
      const uint32_t k = x >> kFracBits;
      const float lo = table[k];
      v += gain[p] * fade[p] * (lo + (table[k + 1] - lo) * static_cast<float>(x & kFracMask) * kFracScale);
      phase[p] = x + step[p];
      fade[p] *= fadeStep[p];
    }
    float e = amp * static_cast<float>(fall);
    if (i < attackEnd) e *= 0.5f - 0.5f * std::cos(3.14159265f * static_cast<float>(i) / static_cast<float>(attackEnd));
    if (i > releaseStart)
      e *= 0.5f - 0.5f * std::cos(3.14159265f * static_cast<float>(n - i) / static_cast<float>(n - releaseStart));
    out[at] += e * v;
  }
}

void Note(Buffer& b, double start, double duration, float amp, const Timbre& tb, float hz) {
  Tone(b, start, duration, amp, tb, Steady{hz});
}

// Plain loops over raw data: these run over every sample of the long clips.
float Peak(const std::vector<float>& s) {
  const float* p = s.data();
  float peak = 0.f;
  for (size_t i = 0, n = s.size(); i < n; ++i) {
    const float a = p[i] < 0.f ? -p[i] : p[i];
    if (a > peak) peak = a;
  }
  return peak;
}

void Normalise(std::vector<float>& s, float peak) {
  const float p = Peak(s);
  if (p <= 0.f) return;
  const float g = peak / p;
  float* d = s.data();
  for (size_t i = 0, n = s.size(); i < n; ++i) d[i] *= g;
}

// Adds `layer`, brought to the given peak, into `into`.
void Mix(std::vector<float>& into, const std::vector<float>& layer, float peak) {
  const float p = Peak(layer);
  if (p <= 0.f) return;
  const float g = peak / p;
  float* d = into.data();
  const float* l = layer.data();
  for (size_t i = 0, n = std::min(into.size(), layer.size()); i < n; ++i) d[i] += g * l[i];
}

std::vector<float> Finish(Buffer&& b, float peak) {
  Normalise(b.s, peak);
  if (!b.wrap) {
    // No clicks at either edge.
    const size_t in = std::min(b.s.size(), static_cast<size_t>(b.rate / 1000));
    const size_t out = std::min(b.s.size(), static_cast<size_t>(b.rate / 200));
    for (size_t i = 0; i < in; ++i) b.s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i) b.s[b.s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
  }
  return std::move(b.s);
}

constexpr int R = SoundBank::kSampleRate;

// --- effects ------------------------------------------------------------------------------

std::vector<float> MakeHit() {
  Buffer b(R, 0.09);
  const Timbre pluck{{{1.f, 1.f}, {2.f, 0.3f, 40.f}, {3.f, 0.1f, 60.f}}, 0.0015f, 0.022f, 0.01f};
  Tone(b, 0, 0.09, 1.f, pluck, [](double t) { return 1046.5 * (1.0 + 0.03 * std::exp(-t / 0.01)); });
  return Finish(std::move(b), 0.3f);
}

std::vector<float> MakeBallDeath() {
  Buffer b(R, 0.3);
  const Timbre soft{{{1.f, 1.f}, {2.f, 0.3f, 8.f}}, 0.004f, 0.1f, 0.05f};
  Tone(b, 0, 0.3, 1.f, soft, [](double t) { return 150.0 + 450.0 * std::exp(-t / 0.08); });
  return Finish(std::move(b), 0.4f);
}

std::vector<float> MakeShootBubble() {
  Buffer b(R, 0.12);
  const Timbre soft{{{1.f, 1.f}, {2.f, 0.2f, 20.f}}, 0.004f, 0.04f, 0.03f};
  Tone(b, 0, 0.12, 1.f, soft, [](double t) { return 500.0 + 700.0 * (1.0 - std::exp(-t / 0.03)); });
  return Finish(std::move(b), 0.25f);
}

std::vector<float> MakeCollision() {
  Buffer b(R, 0.08);
  const Timbre pluck{{{1.f, 1.f}, {2.f, 0.25f, 40.f}}, 0.0015f, 0.02f, 0.01f};
  Note(b, 0, 0.08, 1.f, pluck, 784.f);
  return Finish(std::move(b), 0.25f);
}

std::vector<float> MakeLaser() {
  Buffer b(R, 0.24);
  Timbre zap{{{1.f, 1.f}, {2.f, 0.35f, 6.f}, {3.f, 0.18f, 10.f}}, 0.003f, 0.12f, 0.03f};
  zap.vibratoRate = 45.f;
  zap.vibratoDepth = 0.025f;
  Tone(b, 0, 0.24, 1.f, zap, [](double t) { return 1900.0 * std::pow(220.0 / 1900.0, std::min(t, 0.22) / 0.22); });
  return Finish(std::move(b), 0.38f);
}

std::vector<float> MakeBounce() {
  Buffer b(R, 0.5);
  const Timbre boing{{{1.f, 1.f}, {2.f, 0.25f, 8.f}}, 0.004f, 0.16f, 0.05f};
  Tone(b, 0, 0.5, 1.f, boing, [](double t) {
    return 200.0 + 160.0 * (1.0 - std::exp(-t / 0.03)) + 90.0 * std::sin(kTwoPi * 11.0 * t) * std::exp(-t / 0.15);
  });
  return Finish(std::move(b), 0.45f);
}

std::vector<float> MakeSplit() {
  Buffer b(R, 0.2);
  const Timbre blip{{{1.f, 1.f}, {2.f, 0.2f, 30.f}, {3.f, 0.15f, 40.f}}, 0.002f, 0.035f, 0.015f};
  Note(b, 0.0, 0.08, 1.f, blip, 1046.5f);
  Note(b, 0.085, 0.1, 1.f, blip, 1568.f);
  return Finish(std::move(b), 0.4f);
}

std::vector<float> MakeSpring() {
  Buffer b(R, 0.42);
  Timbre whoop{{{1.f, 1.f}, {2.f, 0.2f, 3.f}}, 0.04f, 0.5f, 0.08f};
  whoop.vibratoRate = 7.f;
  whoop.vibratoDepth = 0.015f;
  Tone(b, 0, 0.42, 1.f, whoop, [](double t) { return 260.0 * std::pow(1100.0 / 260.0, std::min(t, 0.36) / 0.36); });
  return Finish(std::move(b), 0.4f);
}

std::vector<float> MakeMine() {
  Buffer thump(R, 0.45);
  const Timbre low{{{1.f, 1.f}, {2.f, 0.15f, 20.f}}, 0.002f, 0.12f, 0.05f};
  Tone(thump, 0, 0.45, 1.f, low, [](double t) { return 45.0 + 110.0 * std::exp(-t / 0.05); });
  // The pop: dark noise that dies fast.
  std::vector<float> pop(thump.s.size());
  Noise noise(0x51ED);
  Filter lp(700.f, 0.7f, R);
  for (size_t i = 0; i < pop.size(); ++i) {
    const double t = static_cast<double>(i) / R;
    lp.Process(noise.Next());
    pop[i] = lp.low() * static_cast<float>(std::min(1.0, t / 0.001) * std::exp(-t / 0.04));
  }
  Normalise(thump.s, 1.f);
  Mix(thump.s, pop, 0.5f);
  return Finish(std::move(thump), 0.5f);
}

// Made afresh each time: a static here would be destroyed at exit under the loader thread,
// which may still be synthesising when a run ends within its first second.
Timbre Bell() { return {{{1.f, 1.f}, {2.f, 0.25f, 6.f}, {2.76f, 0.12f, 8.f}, {3.f, 0.08f, 10.f}}, 0.002f, 0.22f, 0.05f}; }

// Tiny high glints scattered over the start of a chime.
void Sparkle(Buffer& b, uint32_t seed, int count, double within, float amp) {
  Noise rnd(seed);
  const Timbre glint{{{1.f, 1.f}}, 0.001f, 0.02f, 0.01f};
  for (int i = 0; i < count; ++i) {
    const double at = (rnd.Next() * 0.5 + 0.5) * within;
    const float hz = 3000.f + 2000.f * (rnd.Next() * 0.5f + 0.5f);
    Note(b, at, 0.06, amp, glint, hz);
  }
}

std::vector<float> MakeStar() {
  Buffer b(R, 0.6);
  Note(b, 0.0, 0.5, 1.f, Bell(), Midi(88));  // E6
  Note(b, 0.1, 0.5, 1.f, Bell(), Midi(95));  // B6
  Sparkle(b, 0x57A2, 5, 0.35, 0.08f);
  return Finish(std::move(b), 0.4f);
}

std::vector<float> MakeStarBonus() {
  Buffer b(R, 0.7);
  const double notes[] = {88, 91, 96};  // E6 G6 C7
  for (int i = 0; i < 3; ++i) Note(b, 0.07 * i, 0.55, 1.f, Bell(), Midi(notes[i]));
  Sparkle(b, 0xB0B5, 7, 0.45, 0.08f);
  return Finish(std::move(b), 0.42f);
}

std::vector<float> MakeCheckpoint() {
  Buffer b(R, 0.9);
  Timbre marimba{{{1.f, 1.f}, {4.f, 0.12f, 25.f}, {2.f, 0.15f, 10.f}}, 0.003f, 0.25f, 0.05f};
  const double notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    if (i == 3) marimba.decay = 0.4f;
    Note(b, 0.085 * i, i == 3 ? 0.64 : 0.6, 1.f, marimba, Midi(notes[i]));
  }
  return Finish(std::move(b), 0.45f);
}

std::vector<float> MakeCheer() {
  constexpr double kLength = 1.9;
  Buffer b(R, kLength);
  // The crowd: bands of noise, each swelling and ebbing at its own slow random pace like voices.
  std::vector<float> crowd(b.s.size());
  const float centres[] = {420.f, 650.f, 900.f, 1250.f, 1700.f, 2300.f, 3100.f};
  Noise noise(0xC4EE);
  for (size_t band = 0; band < std::size(centres); ++band) {
    Filter bp(centres[band], 3.f, R);
    Filter wobble(6.f, 0.7f, R);
    Noise lfo(0x1000u + static_cast<uint32_t>(band) * 7919u);
    for (size_t i = 0; i < crowd.size(); ++i) {
      bp.Process(noise.Next());
      wobble.Process(lfo.Next());
      const float level = 0.6f + std::clamp(wobble.low() * 40.f, -0.5f, 0.5f);
      crowd[i] += bp.band() * level;
    }
  }
  // Take the hiss off the top: two gentle low-pass stages.
  Filter soften1(5000.f, 0.7f, R), soften2(5000.f, 0.7f, R);
  for (float& v : crowd) {
    soften1.Process(v);
    soften2.Process(soften1.low());
    v = soften2.low();
  }
  for (size_t i = 0; i < crowd.size(); ++i) {
    const double t = static_cast<double>(i) / R;
    const double rise = std::min(1.0, t / 0.35);
    const double swell = rise * rise * (3.0 - 2.0 * rise);
    const double fall = t < 1.1 ? 1.0 : std::exp(-(t - 1.1) / 0.25);
    crowd[i] *= static_cast<float>(swell * fall);
  }
  // The bright part: a high major chord with a little vibrato.
  Buffer chord(R, kLength);
  Timbre shine{{{1.f, 1.f}, {2.f, 0.15f, 3.f}}, 0.15f, 1.f, 0.3f};
  shine.vibratoRate = 5.5f;
  shine.vibratoDepth = 0.006f;
  shine.vibratoDelay = 0.1f;
  for (double note : {84.0, 88.0, 91.0}) Note(chord, 0.05, 1.6, 1.f, shine, Midi(note));
  Mix(b.s, crowd, 0.65f);
  Mix(b.s, chord.s, 0.35f);
  return Finish(std::move(b), 0.42f);
}

Timbre Brass() {
  Timbre brass;
  brass.partials.clear();
  for (int n = 1; n <= 6; ++n)
    brass.partials.push_back({static_cast<float>(n), 1.f / std::pow(static_cast<float>(n), 1.1f), 2.f * n});
  brass.attack = 0.02f;
  brass.decay = 1.5f;
  brass.release = 0.06f;
  brass.vibratoRate = 5.f;
  brass.vibratoDepth = 0.004f;
  brass.vibratoDelay = 0.15f;
  return brass;
}

std::vector<float> MakeWin() {
  Buffer b(R, 1.85);
  const Timbre brass = Brass();
  struct N {
    double at, length, note;
    float amp;
  };
  const N notes[] = {{0.00, 0.13, 67, 0.8f},  {0.14, 0.13, 72, 0.8f},  {0.28, 0.13, 76, 0.8f},
                     {0.42, 0.30, 79, 0.9f},  {0.74, 0.12, 76, 0.7f},  {0.88, 0.95, 79, 1.f},
                     {0.88, 0.95, 76, 0.55f}, {0.88, 0.95, 72, 0.55f}, {0.88, 0.95, 60, 0.5f}};
  for (const N& n : notes) Note(b, n.at, n.length, n.amp, brass, Midi(n.note));
  return Finish(std::move(b), 0.5f);
}

std::vector<float> MakeFail() {
  Buffer b(R, 1.6);
  Timbre soft{{{1.f, 1.f}, {2.f, 0.3f, 3.f}, {3.f, 0.1f, 6.f}}, 0.02f, 0.8f, 0.08f};
  soft.vibratoRate = 5.f;
  soft.vibratoDepth = 0.005f;
  soft.vibratoDelay = 0.2f;
  const double notes[] = {67, 63, 62, 60};  // G4 Eb4 D4 C4
  for (int i = 0; i < 4; ++i) Note(b, 0.28 * i, i == 3 ? 0.74 : 0.28, 1.f, soft, Midi(notes[i]));
  return Finish(std::move(b), 0.42f);
}

std::vector<float> MakeClick() {
  Buffer b(R, 0.05);
  // A woody knock: a high partial that dies at once over a short body, and a breath of noise.
  const Timbre knock{{{1.f, 1.f}, {2.7f, 0.35f, 120.f}}, 0.0008f, 0.012f, 0.008f};
  Note(b, 0, 0.05, 1.f, knock, 1480.f);
  std::vector<float> tap(b.s.size());
  Noise noise(0xC11C);
  Filter bp(3200.f, 1.5f, R);
  for (size_t i = 0; i < tap.size(); ++i) {
    const double t = static_cast<double>(i) / R;
    bp.Process(noise.Next());
    tap[i] = bp.band() * static_cast<float>(std::min(1.0, t / 0.0005) * std::exp(-t / 0.004));
  }
  Normalise(b.s, 1.f);
  Mix(b.s, tap, 0.4f);
  return Finish(std::move(b), 0.28f);
}

// --- music ----------------------------------------------------------------------------------

// The score, read once from the text the program carries; a score that cannot be read leaves
// the music silent, and says why.
const MusicScore& Score() {
  static const MusicScore score = [] {
    std::string error;
    std::optional<MusicScore> read = ReadMusicScore(kThemeScore, error);
    if (read) return std::move(*read);
    Log::Error("The music's score cannot be read (" + error + "): the music is silent");
    return MusicScore{};
  }();
  return score;
}

// The music's length: a silent second when its score is unreadable.
double MusicSeconds() { return Score().bars.empty() ? 1.0 : Score().Seconds(); }

// Each part of the arrangement plays the score into a layer of its own. A section is played after
// its place: the first (A) states the tune, the second (B) climbs to a new one with a walking
// bass, a fuller pad and a kick, the third and any after it (A') come back to the first tune
// varied with a pulsing bass, the keys up an octave and a snare.
using Part = void (*)(Buffer&, const MusicScore&);

// Bass: root and fifth in A, walking quarters in B, a pulsing eighth figure in A'.
void PlayBass(Buffer& l, const MusicScore& score) {
  const double kBeat = score.beat;
  const double kBar = score.BarSeconds();
  const size_t bars = score.bars.size();
  const Timbre bass{{{1.f, 1.f}, {2.f, 0.25f, 4.f}, {3.f, 0.06f, 10.f}}, 0.01f, 0.8f, 0.05f};
  for (size_t bar = 0; bar < bars; ++bar) {
    const double t0 = static_cast<double>(bar) * kBar;
    const MusicScore::Chord& c = score.ChordOf(bar);
    const MusicScore::Chord& next = score.ChordOf((bar + 1) % bars);
    switch (std::min(score.bars[bar].section, 2)) {
      case 0:
        Note(l, t0, 1.6 * kBeat, 1.f, bass, Midi(c.root));
        Note(l, t0 + 2 * kBeat, 1.6 * kBeat, 0.8f, bass, Midi(c.root + 7));
        break;
      case 1: {
        // Root, third, fifth, then a step towards the next bar's root.
        double third = c.root + 4;
        for (double tone : c.tones)
          if (const int i = static_cast<int>(tone - c.root) % 12; i == 3 || i == 4) third = c.root + i;
        const double walk[4] = {c.root, third, c.root + 7, next.root + (next.root > c.root ? -1 : 1)};
        for (int q = 0; q < 4; ++q) Note(l, t0 + q * kBeat, 0.9 * kBeat, q ? 0.8f : 1.f, bass, Midi(walk[q]));
        break;
      }
      default: {
        const double figure[8] = {0, 0, 12, 0, 7, 0, 12, 7};
        for (int e = 0; e < 8; ++e)
          Note(l, t0 + e * kBeat / 2, 0.45 * kBeat, e % 2 ? 0.65f : 0.9f, bass, Midi(c.root + figure[e]));
      }
    }
  }
}

// The pad: each bar's chord held, slow to rise, two slightly parted voices for width.
void PlayPad(Buffer& l, const MusicScore& score) {
  const double kBar = score.BarSeconds();
  const Timbre pad{{{1.f, 1.f}, {1.004f, 0.7f}, {2.f, 0.18f, 0.5f}, {3.f, 0.05f, 1.f}}, 0.4f, 0.f, 0.5f};
  for (size_t bar = 0; bar < score.bars.size(); ++bar) {
    const int section = score.bars[bar].section;
    const float level = section == 1 ? 1.f : section >= 2 ? 0.7f : 0.45f;
    for (double tone : score.ChordOf(bar).tones)
      Note(l, static_cast<double>(bar) * kBar, kBar + 0.35, level, pad, Midi(tone));
  }
}

// Keys: the chord broken in eighths, up an octave in A', quieter under B's pad.
void PlayKeys(Buffer& l, const MusicScore& score) {
  const double kBeat = score.beat;
  const double kBar = score.BarSeconds();
  const Timbre keys{{{1.f, 1.f}, {2.f, 0.2f, 8.f}, {3.9f, 0.05f, 20.f}}, 0.004f, 0.35f, 0.05f};
  const int pattern[8] = {0, 2, 1, 3, 0, 2, 1, 3};
  for (size_t bar = 0; bar < score.bars.size(); ++bar) {
    const MusicScore::Chord& c = score.ChordOf(bar);
    const int section = score.bars[bar].section;
    const double lift = section >= 2 ? 12 : 0;
    const float level = section == 1 ? 0.6f : 1.f;
    for (int e = 0; e < 8; ++e) {
      const int k = pattern[e];
      const double note = (k < 3 ? c.tones[static_cast<size_t>(k)] : c.tones[0] + 12) + lift;
      Note(l, static_cast<double>(bar) * kBar + e * kBeat / 2, 0.42, (e % 2 ? 0.7f : 1.f) * level, keys, Midi(note));
    }
  }
}

// The tune, on a soft lead with a little vibrato.
void PlayTune(Buffer& l, const MusicScore& score) {
  const double kBeat = score.beat;
  Timbre lead{{{1.f, 1.f}, {2.f, 0.15f, 2.f}, {3.f, 0.05f, 4.f}}, 0.02f, 0.6f, 0.06f};
  lead.vibratoRate = 5.f;
  lead.vibratoDepth = 0.003f;
  lead.vibratoDelay = 0.1f;
  double at = 0.0;
  for (const MusicScore::Note& m : score.tune) {
    if (m.note > 0) Note(l, at, m.beats * kBeat + 0.15, 1.f, lead, Midi(m.note));
    at += m.beats * kBeat;
  }
}

// The beat: a soft kick on one and three from B on.
void PlayKick(Buffer& l, const MusicScore& score) {
  const double kBeat = score.beat;
  const double kBar = score.BarSeconds();
  const Timbre kick{{{1.f, 1.f}}, 0.002f, 0.09f, 0.04f};
  for (size_t bar = 0; bar < score.bars.size(); ++bar) {
    if (score.bars[bar].section < 1) continue;
    for (int q : {0, 2})
      Tone(l, static_cast<double>(bar) * kBar + q * kBeat, 0.22, 1.f, kick,
           [](double t) { return 48.0 + 80.0 * std::exp(-t / 0.03); });
  }
}

// A shaker on the off-beats throughout and a brushed snare on two and four in A'.
void PlayShakerAndSnare(Buffer& l, const MusicScore& score) {
  const double kBeat = score.beat;
  const double kBar = score.BarSeconds();
  const int rate = l.rate;
  Noise noise(0x7A11);
  const long n = static_cast<long>(l.s.size());
  const auto hit = [&](double at, double seconds, double decay, float amp) {
    float smooth = 0.f;  // noise less its low part: a one-pole high-pass
    const long start = l.Index(at);
    for (long i = 0; i < std::lround(seconds * rate); ++i) {
      const float x = noise.Next();
      smooth += 0.5f * (x - smooth);
      const double t = static_cast<double>(i) / rate;
      l.s[static_cast<size_t>((start + i) % n)] +=
          amp * (x - smooth) * static_cast<float>(std::min(1.0, t / 0.002) * std::exp(-t / decay));
    }
  };
  const int eighths = static_cast<int>(score.bars.size()) * 8;
  for (int e = 0; e < eighths; ++e)
    if (e % 2) hit(e * kBeat / 2, 0.04, 0.012, 0.6f);
  for (size_t bar = 0; bar < score.bars.size(); ++bar) {
    if (score.bars[bar].section < 2) continue;
    for (int q : {1, 3}) hit(static_cast<double>(bar) * kBar + q * kBeat, 0.16, 0.045, 1.f);
  }
}

// Each part is made, mixed in at its level and dropped, so that synthesis holds only two
// minute-long buffers at a time.
std::vector<float> MakeMusic() {
  constexpr int kRate = SoundBank::kMusicSampleRate;
  const MusicScore& score = Score();
  Buffer b(kRate, MusicSeconds(), true);
  const struct {
    float peak;
    Part play;
  } parts[] = {{0.34f, PlayBass}, {0.16f, PlayPad}, {0.15f, PlayKeys},
               {0.26f, PlayTune}, {0.2f, PlayKick}, {0.06f, PlayShakerAndSnare}};
  for (const auto& part : parts) {
    Buffer l(kRate, MusicSeconds(), true);
    part.play(l, score);
    Mix(b.s, l.s, part.peak);
  }
  return Finish(std::move(b), 0.3f);
}

std::vector<float> MakeStreak() {
  Buffer b(R, 0.16);
  const Timbre pluck{{{1.f, 1.f}, {2.f, 0.35f, 25.f}, {3.f, 0.12f, 40.f}}, 0.002f, 0.06f, 0.02f};
  Note(b, 0.0, 0.14, 1.f, pluck, Midi(79));  // G5: the sound desk raises its pitch step by step
  return Finish(std::move(b), 0.3f);
}

std::vector<float> MakeNewBest() {
  Buffer b(R, 0.9);
  const double notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
  for (int i = 0; i < 4; ++i) Note(b, 0.06 * i, i == 3 ? 0.7 : 0.4, 1.f, Bell(), Midi(notes[i]));
  Sparkle(b, 0xBE57, 9, 0.6, 0.08f);
  return Finish(std::move(b), 0.42f);
}

std::vector<float> MakeCapsule() {
  Buffer b(R, 1.0);
  // The rattle while the capsule wobbles: short dull knocks, closer and closer.
  const Timbre knock{{{1.f, 1.f}, {2.3f, 0.4f, 30.f}}, 0.001f, 0.03f, 0.01f};
  double at = 0.0;
  for (int i = 0; i < 7; ++i) {
    Note(b, at, 0.05, 0.6f, knock, 520.f + 40.f * static_cast<float>(i % 2));
    at += 0.11 - 0.008 * i;
  }
  // The pop as it opens, and a glint.
  const Timbre pop{{{1.f, 1.f}, {2.f, 0.2f, 10.f}}, 0.002f, 0.08f, 0.03f};
  Tone(b, 0.66, 0.14, 1.f, pop, [](double t) { return 300.0 + 900.0 * (1.0 - std::exp(-t / 0.02)); });
  Note(b, 0.72, 0.25, 0.5f, Bell(), Midi(96));
  return Finish(std::move(b), 0.42f);
}

struct Entry {
  const char* name;
  int rate;
  double seconds;  // as the maker's buffer holds it: the clip's length is known without making it
  std::vector<float> (*make)();
};

constexpr int M = SoundBank::kMusicSampleRate;

// In the order of SoundBank::Id.
constexpr Entry kEntries[] = {{"hit", R, 0.09, MakeHit},
                              {"ballDeath", R, 0.3, MakeBallDeath},
                              {"shootBubble", R, 0.12, MakeShootBubble},
                              {"collision", R, 0.08, MakeCollision},
                              {"laser", R, 0.24, MakeLaser},
                              {"bounce", R, 0.5, MakeBounce},
                              {"split", R, 0.2, MakeSplit},
                              {"spring", R, 0.42, MakeSpring},
                              {"mine", R, 0.45, MakeMine},
                              {"star", R, 0.6, MakeStar},
                              {"starBonus", R, 0.7, MakeStarBonus},
                              {"checkpoint", R, 0.9, MakeCheckpoint},
                              {"cheer", R, 1.9, MakeCheer},
                              {"win", R, 1.85, MakeWin},
                              {"fail", R, 1.6, MakeFail},
                              {"click", R, 0.05, MakeClick},
                              {"streak", R, 0.16, MakeStreak},
                              {"newBest", R, 0.9, MakeNewBest},
                              {"capsule", R, 1.0, MakeCapsule},
                              {"music", M, 0.0, MakeMusic}};  // as long as its score
static_assert(std::size(kEntries) == SoundBank::kCount);

std::array<AudioClipPtr, SoundBank::kCount>& Bank() {
  static std::array<AudioClipPtr, SoundBank::kCount> clips;
  return clips;
}

// The loader thread, joined before the clips go (it is made after them, so destroyed first).
struct Loader {
  std::thread thread;
  ~Loader() {
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

const AudioClipPtr& SoundBank::Get(Id id) {
  static const AudioClipPtr none;
  const auto i = static_cast<size_t>(id);
  if (i >= kCount) return none;
  auto& clips = Bank();
  if (!clips[i]) {
    const Entry& e = kEntries[i];
    const double seconds = id == Id::Music ? MusicSeconds() : e.seconds;
    clips[i] =
        std::make_shared<AudioClip>(e.name, static_cast<size_t>(std::lround(seconds * e.rate)), e.rate, 1, e.make);
  }
  return clips[i];
}

void SoundBank::SynthesiseAll() {
  for (size_t i = 0; i < kCount; ++i) Get(static_cast<Id>(i))->Prepare();
}

void SoundBank::SynthesiseInBackground() {
  // Every clip exists before the loader does; the music first, as the game scene starts it.
  for (size_t i = 0; i < kCount; ++i) Get(static_cast<Id>(i));
  static Loader loader;
  if (loader.thread.joinable()) return;
  loader.thread = std::thread([] {
    Get(Id::Music)->Prepare();
    SynthesiseAll();
  });
}

AudioClipPtr SoundBank::Synthesise(Id id) {
  const auto i = static_cast<size_t>(id);
  if (i >= kCount) return nullptr;
  return std::make_shared<AudioClip>(kEntries[i].name, kEntries[i].make(), kEntries[i].rate, 1);
}

const char* SoundBank::Name(Id id) {
  const auto i = static_cast<size_t>(id);
  return i < kCount ? kEntries[i].name : "";
}

}  // namespace zuno
