#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace zuno {

// The game's states. The numbers are part of the game's contract (reports, logs).
enum class State : int32_t {
  INIT = 0,
  GAMEPLAY = 1,
  CHALLENGE = 2,
  PAUSE = 3,
  GAMEOVER = 4,
  CHALLENGE_PAUSE = 5,
  CHALLENGE_GAMEOVER = 6,
  CHALLENGE_NOMOVES = 7,
};

// What a state means to the rest of the game. Code outside the state machine asks these
// questions instead of comparing against particular states, so a new state is described once.
struct StateTraits {
  State state;
  std::string_view name;
  bool playing;        // a turn can be shot and played
  bool challenge;      // part of a challenge attempt
  bool paused;         // the pause view is up
  bool over;           // the attempt or run has ended (results or an offer to go on)
  bool boardAdvances;  // squares slide down when a new row is announced, and the danger line counts
  State pausedAs;      // the state the pause button leads to (itself: no pause)
  State resumedAs;     // the state the resume button leads to (itself: nothing to resume)
};

// clang-format off
inline constexpr std::array<StateTraits, 8> kStateTraits{{
  //                                               playing challenge paused over   advances pausedAs                resumedAs
  {State::INIT,               "INIT",               false, false,    false, false, true,    State::INIT,            State::INIT},
  {State::GAMEPLAY,           "GAMEPLAY",           true,  false,    false, false, true,    State::PAUSE,           State::GAMEPLAY},
  {State::CHALLENGE,          "CHALLENGE",          true,  true,     false, false, false,   State::CHALLENGE_PAUSE, State::CHALLENGE},
  {State::PAUSE,              "PAUSE",              false, false,    true,  false, true,    State::PAUSE,           State::GAMEPLAY},
  {State::GAMEOVER,           "GAMEOVER",           false, false,    false, true,  true,    State::GAMEOVER,        State::GAMEOVER},
  {State::CHALLENGE_PAUSE,    "CHALLENGE_PAUSE",    false, true,     true,  false, false,   State::CHALLENGE_PAUSE, State::CHALLENGE},
  {State::CHALLENGE_GAMEOVER, "CHALLENGE_GAMEOVER", false, true,     false, true,  false,   State::CHALLENGE_GAMEOVER, State::CHALLENGE_GAMEOVER},
  {State::CHALLENGE_NOMOVES,  "CHALLENGE_NOMOVES",  false, true,     false, true,  false,   State::CHALLENGE_NOMOVES, State::CHALLENGE_NOMOVES},
}};
// clang-format on

constexpr const StateTraits* FindStateTraits(State s) {
  for (const StateTraits& t : kStateTraits)
    if (t.state == s) return &t;
  return nullptr;
}

constexpr std::string_view StateName(State s) {
  const StateTraits* t = FindStateTraits(s);
  return t ? t->name : "UNKNOWN";
}
constexpr bool IsPlaying(State s) { return FindStateTraits(s) && FindStateTraits(s)->playing; }
constexpr bool IsChallenge(State s) { return FindStateTraits(s) && FindStateTraits(s)->challenge; }
constexpr bool IsPaused(State s) { return FindStateTraits(s) && FindStateTraits(s)->paused; }
constexpr bool IsOver(State s) { return FindStateTraits(s) && FindStateTraits(s)->over; }
constexpr bool BoardAdvances(State s) { return !FindStateTraits(s) || FindStateTraits(s)->boardAdvances; }
// The endless run in play, paused or ended.
constexpr bool IsEndlessPlay(State s) { return IsPlaying(s) && !IsChallenge(s); }
constexpr bool IsEndlessPause(State s) { return IsPaused(s) && !IsChallenge(s); }
constexpr bool IsEndlessOver(State s) { return IsOver(s) && !IsChallenge(s); }
constexpr bool IsChallengePause(State s) { return IsPaused(s) && IsChallenge(s); }
constexpr State PausedAs(State s) { return FindStateTraits(s) ? FindStateTraits(s)->pausedAs : s; }
constexpr State ResumedAs(State s) { return FindStateTraits(s) ? FindStateTraits(s)->resumedAs : s; }

}  // namespace zuno
