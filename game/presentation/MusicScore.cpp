/*
 * Parses a plain-text score line by line into a MusicScore, the first word of a line choosing the
 * reader for the rest of it. The readers append to one shared score, so a section can name only
 * chords read before it. A reader that refuses a line leaves its reason in `error` and returns
 * false, and the line loop puts the line number in front. After the last line the score is checked
 * as a whole.
 */
#include "game/presentation/MusicScore.h"

#include <cmath>
#include <sstream>

#include "engine/platform/FloatText.h"

namespace zuno {
namespace {

bool ReadNumber(const std::string& word, double& value) {
  float f = 0.f;
  const char* end = word.data() + word.size();
  const auto result = FloatFromChars(word.data(), end, f);
  // The number must fill the whole word: "60x" stops short of `end` and is refused, as are
  // infinity and NaN. `value` is untouched on failure.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(f)) return false;
  value = f;
  return true;
}

bool IsNote(double n) { return n >= 0.0 && n <= 127.0; }

// The result is false in every case, so a reader can record its reason and refuse in one return,
// or at the end of an || chain.
bool Fail(std::string& error, std::string what) {
  error = std::move(what);
  return false;
}

bool ReadChord(std::istringstream& words, MusicScore& score, std::string& error) {
  MusicScore::Chord c;
  std::string word;
  if (!(words >> c.name)) return Fail(error, "a chord needs a name");
  for (const MusicScore::Chord& known : score.chords)
    if (known.name == c.name) return Fail(error, "the chord " + c.name + " is written twice");
  if (!(words >> word) || !ReadNumber(word, c.root) || !IsNote(c.root))
    return Fail(error, "the chord " + c.name + " needs its root, a MIDI note");
  for (double& tone : c.tones)
    if (!(words >> word) || !ReadNumber(word, tone) || !IsNote(tone))
      return Fail(error, "the chord " + c.name + " needs three tones, MIDI notes");
  score.chords.push_back(c);
  return true;
}

bool ReadSection(std::istringstream& words, MusicScore& score, int section, std::string& error) {
  std::string name, word;
  if (!(words >> name)) return Fail(error, "a section needs a name");
  const size_t first = score.bars.size();
  while (words >> word) {
    // A linear search that ends at size() when no name matches. The bar keeps the index, not a
    // pointer, because a later chord line may make the vector move its chords.
    size_t chord = 0;
    while (chord < score.chords.size() && score.chords[chord].name != word) ++chord;
    if (chord == score.chords.size()) return Fail(error, "the chord " + word + " is not written above the section");
    score.bars.push_back({chord, section});
  }
  if (score.bars.size() == first) return Fail(error, "the section " + name + " has no bars");
  return true;
}

bool ReadTune(std::istringstream& words, MusicScore& score, std::string& error) {
  std::string word;
  bool any = false;
  while (words >> word) {
    const size_t colon = word.find(':');
    MusicScore::Note n;
    // "60:1.5" gives note 60 for one and a half beats, and "0:2" a rest of two. "60:1:2" is
    // refused, since "1:2" is not wholly a number.
    if (colon == std::string::npos || !ReadNumber(word.substr(0, colon), n.note) || !IsNote(n.note) ||
        !ReadNumber(word.substr(colon + 1), n.beats) || !(n.beats > 0.0))
      return Fail(error, "'" + word + "' is not NOTE:BEATS (a MIDI note or 0, and a length in beats)");
    score.tune.push_back(n);
    any = true;
  }
  // `any` speaks for this line alone; the notes of several tune lines join into one tune.
  return any || Fail(error, "a tune line has no notes");
}

}  // namespace

std::optional<MusicScore> ReadMusicScore(std::string_view text, std::string& error) {
  MusicScore score;
  int sections = 0;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string keyword, word;
    // Blank lines and # lines are skipped but still counted, so the number in an error matches the
    // text.
    if (!(words >> keyword) || keyword[0] == '#') continue;
    bool ok = false;
    if (keyword == "beat") {
      ok = (words >> word && ReadNumber(word, score.beat) && score.beat > 0.0) ||
           Fail(error, "a beat needs its length in seconds");
    } else if (keyword == "chord") {
      ok = ReadChord(words, score, error);
    } else if (keyword == "section") {
      ok = ReadSection(words, score, sections++, error);
    } else if (keyword == "tune") {
      ok = ReadTune(words, score, error);
    } else {
      ok = Fail(error, "'" + keyword + "' begins no line of a score (beat, chord, section, tune)");
    }
    // Catches leftovers after a beat or a chord; the section and tune readers use up their line
    // themselves.
    if (ok && words >> word) ok = Fail(error, "'" + word + "' is one word too many");
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + error;
      return std::nullopt;
    }
  }
  double beats = 0.0;
  for (const MusicScore::Note& n : score.tune) beats += n.beats;
  // Eight bars want 32 beats. The comparison below allows 1e-9 of difference, because lengths such
  // as 0.1 do not add up exactly in binary.
  const size_t want = score.bars.size() * MusicScore::kBeatsPerBar;
  std::ostringstream whole;
  if (!(score.beat > 0.0))
    whole << "the score has no beat";
  else if (score.bars.empty())
    whole << "the score has no section";
  else if (std::abs(beats - static_cast<double>(want)) > 1e-9)
    whole << "the tune lasts " << beats << " beats, the sections " << want;
  // The stream position is above zero only if one of the complaints was written.
  if (whole.tellp() > 0) {
    error = whole.str();
    return std::nullopt;
  }
  return score;
}

}  // namespace zuno
