#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuno {

// A piece of music as its score file writes it (data/music/): a tempo, chords a bar each in
// sections, and the tune. The synthesiser arranges it (SoundBank).
struct MusicScore {
  struct Chord {
    std::string name;
    double root = 0.0;  // MIDI note numbers
    std::array<double, 3> tones{};
  };
  struct Bar {
    size_t chord = 0;  // in `chords`
    int section = 0;   // the place of its section, from 0
  };
  struct Note {
    double note = 0.0;  // MIDI; 0 is a rest
    double beats = 0.0;
  };
  static constexpr int kBeatsPerBar = 4;

  double beat = 0.0;  // seconds
  std::vector<Chord> chords;
  std::vector<Bar> bars;
  std::vector<Note> tune;

  const Chord& ChordOf(size_t bar) const { return chords[bars[bar].chord]; }
  double BarSeconds() const { return kBeatsPerBar * beat; }
  double Seconds() const { return static_cast<double>(bars.size()) * BarSeconds(); }
};

// The score in `text`, or nothing with `error` naming the line and what is wrong there (a chord
// is written before the sections that play it), or what the whole lacks (a beat, a section, a
// tune as long as the sections).
std::optional<MusicScore> ReadMusicScore(std::string_view text, std::string& error);

// The game's own music, as built into the program from data/music/Theme.score.
extern const std::string_view kThemeScore;

}  // namespace zuno
