#include <gtest/gtest.h>

#include "game/board/PlayRules.h"
#include "game/core/GameState.h"

namespace zuno {
namespace {

struct Meaning {
  State state;
  bool playing, challenge, paused, over, boardAdvances;
  State pausedAs, resumedAs;
  bool addsRow;
  ClearedBoard cleared;
};

TEST(StateTraitsTest, EveryStateMeansWhatThePlayerSees) {
  using S = State;
  using C = ClearedBoard;
  const Meaning table[] = {
      {S::INIT, false, false, false, false, true, S::INIT, S::INIT, true, C::Unexpected},
      {S::GAMEPLAY, true, false, false, false, true, S::PAUSE, S::GAMEPLAY, true, C::Checkpoint},
      {S::CHALLENGE, true, true, false, false, false, S::CHALLENGE_PAUSE, S::CHALLENGE, false, C::LeftToChallenge},
      {S::PAUSE, false, false, true, false, true, S::PAUSE, S::GAMEPLAY, true, C::Unexpected},
      {S::GAMEOVER, false, false, false, true, true, S::GAMEOVER, S::GAMEOVER, true, C::Unexpected},
      {S::CHALLENGE_PAUSE, false, true, true, false, false, S::CHALLENGE_PAUSE, S::CHALLENGE, false, C::Unexpected},
      {S::CHALLENGE_GAMEOVER, false, true, false, true, false, S::CHALLENGE_GAMEOVER, S::CHALLENGE_GAMEOVER, false,
       C::Unexpected},
      {S::CHALLENGE_NOMOVES, false, true, false, true, false, S::CHALLENGE_NOMOVES, S::CHALLENGE_NOMOVES, false,
       C::Unexpected},
  };
  ASSERT_EQ(std::size(table), kStateTraits.size()) << "a state without a meaning";
  for (const Meaning& m : table) {
    SCOPED_TRACE(StateName(m.state));
    ASSERT_NE(FindStateTraits(m.state), nullptr);
    EXPECT_EQ(IsPlaying(m.state), m.playing);
    EXPECT_EQ(IsChallenge(m.state), m.challenge);
    EXPECT_EQ(IsPaused(m.state), m.paused);
    EXPECT_EQ(IsOver(m.state), m.over);
    EXPECT_EQ(BoardAdvances(m.state), m.boardAdvances);
    EXPECT_EQ(PausedAs(m.state), m.pausedAs);
    EXPECT_EQ(ResumedAs(m.state), m.resumedAs);
    EXPECT_EQ(RulesFor(m.state).AddsRowAfterTurn(), m.addsRow);
    EXPECT_EQ(RulesFor(m.state).OnBoardCleared(m.state), m.cleared);
    // A pause always resumes to where it came from, and only one of the three phases holds.
    EXPECT_EQ(ResumedAs(PausedAs(m.state)), m.playing ? m.state : ResumedAs(m.state));
    EXPECT_LE(int(m.playing) + int(m.paused) + int(m.over), 1);
  }
}

TEST(StateTraitsTest, NamesFollowTheStoredNumbers) {
  const char* names[] = {"INIT",     "GAMEPLAY",        "CHALLENGE",          "PAUSE",
                         "GAMEOVER", "CHALLENGE_PAUSE", "CHALLENGE_GAMEOVER", "CHALLENGE_NOMOVES"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(StateName(static_cast<State>(i)), names[i]);
  EXPECT_EQ(StateName(static_cast<State>(42)), "UNKNOWN");
}

}  // namespace
}  // namespace zuno
