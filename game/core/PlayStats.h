#pragma once

namespace zuno {

// Running totals of what happened in play, for reports, tests and the headless player. They
// change nothing in the game.
struct PlayStats {
  int bonusCollected = 0;
  // The run being played: the balls it started with and the bonus balls it collected since.
  int runStartAmmo = 0;
  int runBonusCollected = 0;
  int starsCollected = 0;
  int splits = 0;
  int bouncesAcquired = 0;
  int springs = 0;
  int lasers = 0;
  int deaths = 0;
  int gameOvers = 0;        // runs that ended on the results screen
  int continues = 0;        // continues taken
  int declines = 0;         // continue offers declined
  int advertContinues = 0;  // of the continues, those paid by a rewarded advert
  int starsDoubled = 0;     // stars the double-stars advert added
  int bonusLevelsPaid = 0;
  int bricksDestroyed = 0;
  int stuckPushes = 0;  // balls pushed down out of a level path by the stuck detector
  int checkpoints = 0;

  // The current game runtime's totals (each runtime starts from zero).
  static PlayStats& Get();
};

}  // namespace zuno
