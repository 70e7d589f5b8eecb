#pragma once
#include "game/core/GameState.h"

namespace zuno {

// What a cleared board means under the rules being played.
enum class ClearedBoard { Checkpoint, LeftToChallenge, Unexpected };

// The rules that differ between an endless run and a challenge attempt. The row builder, the
// cleared-board check and the end of a turn ask the rules of the current state instead of
// testing for a mode.
class PlayRules {
 public:
  virtual ~PlayRules() = default;
  // At the end of a turn: whether a new row comes in and the board slides down.
  virtual bool AddsRowAfterTurn() const = 0;
  // The last brick of the board is gone, in state `s`.
  virtual ClearedBoard OnBoardCleared(State s) const = 0;
  // Whether the end of a turn in state `s` spends one of a fixed number of tries.
  virtual bool TurnSpendsATry(State s) const = 0;
};

// Endless: every turn brings a row; a cleared board during play is a checkpoint.
class EndlessRules final : public PlayRules {
 public:
  bool AddsRowAfterTurn() const override { return true; }
  ClearedBoard OnBoardCleared(State s) const override {
    return IsEndlessPlay(s) ? ClearedBoard::Checkpoint : ClearedBoard::Unexpected;
  }
  bool TurnSpendsATry(State) const override { return false; }
};

// A challenge board never moves; whether a cleared board wins is the challenge's own decision.
class ChallengeRules final : public PlayRules {
 public:
  bool AddsRowAfterTurn() const override { return false; }
  ClearedBoard OnBoardCleared(State s) const override {
    return IsPlaying(s) ? ClearedBoard::LeftToChallenge : ClearedBoard::Unexpected;
  }
  // Only a turn played to its end: one that ends after the attempt was lost or paused does not.
  bool TurnSpendsATry(State s) const override { return IsPlaying(s); }
};

// The rules that hold in state `s`.
inline const PlayRules& RulesFor(State s) {
  static const EndlessRules endless;
  static const ChallengeRules challenge;
  if (IsChallenge(s)) return challenge;
  return endless;
}

}  // namespace zuno
