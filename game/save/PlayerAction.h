#pragma once
#include "engine/storage/PreferenceStore.h"
#include "game/save/DataSerializer.h"

namespace zuno {

// One thing the player did, made durable as a unit across the save file and the preference
// store. The actions of the game, each one PlayerAction where it happens:
// - a turn's end: the board, its level and its balls (a star picked up in mid-volley is taken off
//   the saved board with the stock it pays);
// - a draw: the stars spent and the skin won;
// - a skin selection;
// - a level bonus: the bonus checker's best level, the bonus mark, the run's stars and the stock;
// - a challenge win: its score, its completion, the challenge it unlocks and the stars it pays;
// - a continue: the stars spent (or the advert watched) and the continue used;
// - a run's end: the board cleared, the continue restored, the game-over count;
// - a language change.
//
// While an action is open both stores only gather changes in memory. When the outermost one
// closes, the save file is written first (one atomic replace of the file), then the preference
// store commits (one transaction). The only thing the preference store keeps for a fact of the
// save file is stars, and those are paid through PayStars: the save file keeps the total of stars
// ever granted, written with the fact that earned them, and the preference store keeps the total
// paid, committed with the stock. A start after a stop between the two commits pays what was
// granted and not paid (SettleRewards). So every prefix of an action is correct on restart:
// before the save file is replaced nothing happened; after it, the whole action did.
//
// The free first draw is the one exception to that order: its skin (preference store) is
// unlocked before its tutorial flag (save file) is set, each durable on its own, so that a stop
// between leaves the free draw to be made again, which gives the same skin.
class PlayerAction {
 public:
  PlayerAction() = default;
  PlayerAction(const PlayerAction&) = delete;
  PlayerAction& operator=(const PlayerAction&) = delete;

  // Stars earned by what the open action records in the save file (a level bonus, a challenge
  // win): granted there, paid into the stock here, both inside the caller's action.
  static void PayStars(int stars);
  // At start, once both stores are read: stars granted and never paid are paid now.
  static void SettleRewards();

 private:
  // Members close in the reverse order: the save file is written before the preferences commit.
  PlayerPrefs::Batch preferences_;
  DataSerializer::Batch saveFile_;
};

}  // namespace zuno
