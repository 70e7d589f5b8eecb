#include <gtest/gtest.h>

#include <string>

#include "game/board/PlayRules.h"
#include "game/core/GameState.h"

namespace zuno {
namespace {

// What must hold of the states whatever their rows say: each property is one rule of play, so a
// new or edited row that breaks one fails here, while the rows themselves are written only once.

TEST(StateTraitsTest, EveryStoredNumberHasOneRowInItsPlace) {
  for (size_t i = 0; i < kStateTraits.size(); ++i) {
    const State s = static_cast<State>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(kStateTraits[i].state, s) << "rows in the order of the numbers";
    ASSERT_EQ(FindStateTraits(s), &kStateTraits[i]);
    EXPECT_NE(StateName(s), "UNKNOWN");
    for (size_t j = 0; j < i; ++j) EXPECT_NE(kStateTraits[j].name, kStateTraits[i].name) << "a name written twice";
  }
}

TEST(StateTraitsTest, AStateIsAtMostOneOfPlayingPausedAndOver) {
  for (const StateTraits& t : kStateTraits) {
    SCOPED_TRACE(std::string(t.name));
    EXPECT_LE(int(IsPlaying(t.state)) + int(IsPaused(t.state)) + int(IsOver(t.state)), 1);
    EXPECT_EQ(IsEndlessPlay(t.state), IsPlaying(t.state) && !IsChallenge(t.state));
    EXPECT_EQ(IsEndlessPause(t.state), IsPaused(t.state) && !IsChallenge(t.state));
    EXPECT_EQ(IsEndlessOver(t.state), IsOver(t.state) && !IsChallenge(t.state));
    EXPECT_EQ(IsChallengePause(t.state), IsPaused(t.state) && IsChallenge(t.state));
  }
}

TEST(StateTraitsTest, OnlyPlayPausesAndAPauseResumesToThePlayItCameFrom) {
  for (bool challenge : {false, true}) {
    int playing = 0, paused = 0;
    for (const StateTraits& t : kStateTraits) {
      if (IsChallenge(t.state) != challenge) continue;
      playing += IsPlaying(t.state);
      paused += IsPaused(t.state);
    }
    EXPECT_EQ(playing, 1) << "one state of play in each mode (challenge " << challenge << ")";
    EXPECT_EQ(paused, 1) << "one pause in each mode (challenge " << challenge << ")";
  }
  for (const StateTraits& t : kStateTraits) {
    const State s = t.state;
    SCOPED_TRACE(std::string(t.name));
    if (IsPlaying(s)) {
      const State pause = PausedAs(s);
      EXPECT_TRUE(IsPaused(pause));
      EXPECT_EQ(IsChallenge(pause), IsChallenge(s)) << "a pause keeps the mode";
      EXPECT_EQ(ResumedAs(pause), s);
      EXPECT_EQ(ResumedAs(s), s) << "nothing to resume in play";
    } else if (IsPaused(s)) {
      EXPECT_TRUE(IsPlaying(ResumedAs(s)));
      EXPECT_EQ(PausedAs(ResumedAs(s)), s);
      EXPECT_EQ(PausedAs(s), s) << "a pause does not pause again";
    } else {
      EXPECT_EQ(PausedAs(s), s) << "nothing to pause";
      EXPECT_EQ(ResumedAs(s), s) << "nothing to resume";
    }
  }
}

TEST(StateTraitsTest, AChallengeBoardNeverAdvancesAndAnEndlessOneAlwaysDoes) {
  for (const StateTraits& t : kStateTraits) {
    const State s = t.state;
    SCOPED_TRACE(std::string(t.name));
    EXPECT_EQ(BoardAdvances(s), !IsChallenge(s));
    EXPECT_EQ(RulesFor(s).AddsRowAfterTurn(), !IsChallenge(s)) << "only an endless run brings new rows";
    // A cleared board is a checkpoint in an endless run and the end of a challenge's board; in
    // no other state can the board be cleared by play.
    const ClearedBoard cleared = RulesFor(s).OnBoardCleared(s);
    if (!IsPlaying(s))
      EXPECT_EQ(cleared, ClearedBoard::Unexpected);
    else
      EXPECT_EQ(cleared, IsChallenge(s) ? ClearedBoard::LeftToChallenge : ClearedBoard::Checkpoint);
  }
}

TEST(StateTraitsTest, AnUnknownNumberMeansNothingAndGoesNowhere) {
  const State unknown = static_cast<State>(42);
  EXPECT_EQ(FindStateTraits(unknown), nullptr);
  EXPECT_EQ(StateName(unknown), "UNKNOWN");
  EXPECT_FALSE(IsPlaying(unknown) || IsPaused(unknown) || IsOver(unknown) || IsChallenge(unknown));
  EXPECT_EQ(PausedAs(unknown), unknown);
  EXPECT_EQ(ResumedAs(unknown), unknown);
}

// The names are the game's contract with its reports and logs, and follow the stored numbers.
TEST(StateTraitsTest, NamesFollowTheStoredNumbers) {
  const char* names[] = {"INIT",     "GAMEPLAY",        "CHALLENGE",          "PAUSE",
                         "GAMEOVER", "CHALLENGE_PAUSE", "CHALLENGE_GAMEOVER", "CHALLENGE_NOMOVES"};
  ASSERT_EQ(std::size(names), kStateTraits.size());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(StateName(static_cast<State>(i)), names[i]);
}

}  // namespace
}  // namespace zuno
