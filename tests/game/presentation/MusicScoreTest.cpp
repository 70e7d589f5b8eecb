/*
 * Feeds score text to ReadMusicScore and checks both answers it can give. The first test reads
 * kThemeScore and pins its length, sections, chords and tune. The second runs a table of short
 * scores, where a null error means the text must parse and otherwise the exact message is
 * compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/presentation/MusicScore.h"

namespace zuno::test {
namespace {

TEST(MusicScore, TheGamesScoreReadsAsAMinuteInThreeSectionsWithATuneAsLong) {
  std::string error;
  const auto score = ReadMusicScore(kThemeScore, error);
  ASSERT_TRUE(score) << error;
  // In the fault table below a section of two chords lasts 8 beats, so a bar has 4. The 24 bars
  // are then 96 beats, and 60 s makes a beat 0.625 s.
  EXPECT_DOUBLE_EQ(score->Seconds(), 60.0);
  ASSERT_EQ(score->bars.size(), 24u);
  EXPECT_EQ(score->bars.front().section, 0);
  EXPECT_EQ(score->bars[8].section, 1);
  EXPECT_EQ(score->bars.back().section, 2);
  EXPECT_EQ(score->ChordOf(10).name, "Em");
  EXPECT_EQ(score->ChordOf(10).tones[2], 64.0);
  EXPECT_EQ(score->tune.front().note, 76.0);
  EXPECT_EQ(score->tune[2].beats, 0.5);
}

TEST(MusicScore, AFaultNamesItsLineOrWhatTheWholeLacks) {
  const std::string head = "beat 0.5\nchord C 48 60 64 67\n";
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {head + "section A C\ntune 60:4\n", nullptr},
      {head + "section A C D\ntune 60:8\n", "line 3: the chord D is not written above the section"},
      {head + "chord C 48 60 64 67\n", "line 3: the chord C is written twice"},
      {"chord Bad 48 60 64\n", "line 1: the chord Bad needs three tones, MIDI notes"},
      {"chord High 48 60 64 128\n", "line 1: the chord High needs three tones, MIDI notes"},
      {head + "section A C\ntune 60:4 61\n",
       "line 4: '61' is not NOTE:BEATS (a MIDI note or 0, and a length in beats)"},
      {head + "section A C\ntune 60:0 60:4\n",
       "line 4: '60:0' is not NOTE:BEATS (a MIDI note or 0, and a length in beats)"},
      {head + "section A C\ntune\n", "line 4: a tune line has no notes"},
      {"beat fast\n", "line 1: a beat needs its length in seconds"},
      {"beat 0.5 0.6\n", "line 1: '0.6' is one word too many"},
      {"tempo 96\n", "line 1: 'tempo' begins no line of a score (beat, chord, section, tune)"},
      {head + "section A\n", "line 3: the section A has no bars"},
      {head + "section A C C\ntune 60:4 0:3.5\n", "the tune lasts 7.5 beats, the sections 8"},
      {head + "tune 60:4\n", "the score has no section"},
      {"chord C 48 60 64 67\nsection A C\ntune 60:4\n", "the score has no beat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto score = ReadMusicScore(c.text, error);
    // A row without an error ends here, since the checks below expect no score.
    if (!c.error) {
      EXPECT_TRUE(score) << error;
      continue;
    }
    EXPECT_FALSE(score);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace zuno::test
