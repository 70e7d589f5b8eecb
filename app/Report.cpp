/*
 * Gathers the observable state of a run into one JSON object. BuildReport writes the run's own
 * figures first, then hands the same object to helpers that append keys for challenges, stored
 * progress, the board, play statistics and analytics. The values come from global instances, from
 * stored preferences and from the run's counters, so the helpers need no argument but the object.
 * An instance may be absent, as when no game scene is up: its keys are then left out or given a
 * neutral value, and a reader of the report must allow for both. The object is ordered, so the
 * order of the calls is the order of the keys.
 */
#include "app/Report.h"

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/ui/UIFlow.h"
#include "game/balls/Ball.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/board/GameOverAlert.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/core/PlayStats.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/GachaponHandler.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/LevelBonusChecker.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/HttpServices.h"
#include "game/services/Services.h"

namespace zuno::app {
namespace {

const char* SquareTypeName(SQUARE_TYPE t) {
  switch (t) {
    case SQUARE_TYPE::NONE: return "NONE";
    case SQUARE_TYPE::BRICK: return "BRICK";
    case SQUARE_TYPE::BONUS: return "BONUS";
    case SQUARE_TYPE::STAR: return "STAR";
    case SQUARE_TYPE::ABILITY: return "ABILITY";
  }
  // Reached by a value that matches no enumerator. With no default case in the switch, a compiler
  // can warn when a new type has no name here.
  return "NONE";
}

const char* BrickTypeName(BRICK_TYPE t) {
  switch (t) {
    case BRICK_TYPE::SQUARE: return "SQUARE";
    case BRICK_TYPE::NW: return "NW";
    case BRICK_TYPE::NE: return "NE";
    case BRICK_TYPE::SE: return "SE";
    case BRICK_TYPE::SW: return "SW";
  }
  return "SQUARE";
}

// The names are indexed by the ability's number, so their order must follow it: 0 gives SPLIT, 5
// gives DEATH, and -1 or 6 gives NONE. The bound is written apart from the list, and a new name
// needs both changed.
const char* AbilityName(int a) {
  static const char* names[] = {"SPLIT", "BOUNCE", "SPRING", "VERTICAL", "HORIZONTAL", "DEATH"};
  return a >= 0 && a < 6 ? names[a] : "NONE";
}

// Four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then 1.2346. It also
// drops the noise of a float widened to double, so 0.1f is reported as 0.1. A tiny negative such
// as -0.00001 gives -0.0.
double Round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// Challenges: the attempt in play (or the last one), and the catalogue's progress as stored.
void ReportChallenges(nlohmann::ordered_json& r) {
  // Without a game handler the mode reads as endless.
  const bool challenge = GameHandler::Instance && IsChallenge(GameHandler::Instance->GetCurrentState());
  r["mode"] = challenge ? "challenge" : "endless";
  if (const ChallengeHandler* ch = ChallengeHandler::Instance) {
    r["challenge"] = ch->CurrentChallengeId();
    r["tries_left"] = ch->Tries();
    // Ids start at 1, so an id of 0 or less has no stored stars to look up and reports 0.
    r["challenge_best_stars"] =
        ch->CurrentChallengeId() > 0 ? ChallengeHandler::StoredStars(ch->CurrentChallengeId()) : 0;
    r["challenge_wins"] = ch->Wins();
    r["challenge_losses"] = ch->Losses();
    r["challenge_reward_stars"] = ch->RewardStarsPaid();
  }
  if (const ChallengeLoader* cl = ChallengeLoader::Instance) {
    r["challenges_completed"] = cl->GetCompletedChallenges();
    int unlocked = 0;
    nlohmann::ordered_json scores = nlohmann::ordered_json::object();
    for (int id = 1; id <= ChallengeLoader::challengesCount; ++id) {
      if (cl->IsChallengeUnlocked(id)) ++unlocked;
      // Challenges without stars are left out, so a missing id means a best of 0. The keys are
      // text but stay in number order, 2 before 10, because the object keeps insertion order.
      if (const int best = ChallengeHandler::StoredStars(id); best > 0) scores[std::to_string(id)] = best;
    }
    r["challenges_unlocked"] = unlocked;
    r["challenge_scores"] = std::move(scores);
  }
}

// Progress as stored, the danger glow and the language.
void ReportProgress(nlohmann::ordered_json& r) {
  r["bonus_level"] = LevelBonusChecker::GetPreviousLevelBonus();
  r["checkpoint"] = PlayerPrefsManager::GetCheckpointLevel();
  r["record"] = PlayerPrefsManager::GetLevelRecord();
  r["stars"] = PlayerPrefsManager::GetPlayerStarStock();
  r["continue_available"] = PlayerPrefsManager::IsContinueAvailable();
  r["save_present"] = PlayerPrefsManager::IsSavePresent();
  // The chain stops at the first null, so a missing handler or alert reports false.
  r["danger"] =
      GameHandler::Instance && GameHandler::Instance->gameOverAlert && GameHandler::Instance->gameOverAlert->IsActive();
  static const char* kLanguages[] = {"EN", "ES", "DE", "FR"};
  // The live language wins over the stored one, which serves when no manager exists.
  const int lang =
      LocalizationManager::Instance ? LocalizationManager::Instance->GetLang() : PlayerPrefsManager::GetLang();
  r["language"] = lang >= 0 && lang < 4 ? kLanguages[lang] : "EN";
}

// The board's squares and the volley.
void ReportBoard(nlohmann::ordered_json& r) {
  if (LevelBuilder* lb = LevelBuilder::Instance) {
    // The level is one behind the builder's row: a currentRow of 8 reports 7.
    r["level"] = lb->currentRow - 1;
    nlohmann::ordered_json squares = nlohmann::ordered_json::array();
    for (const LevelSquare* s : lb->CachedSquares()) {
      // The cache also holds squares that are not in play.
      if (!s->IsActive()) continue;
      const glm::vec3 p = s->GetPosition();
      // A list of name and value pairs becomes a JSON object. The brick and ability fields are
      // written whatever the square's type, so read them together with "type"; "collected" is
      // false for anything but a bonus.
      squares.push_back({{"type", SquareTypeName(s->GetSquareType())},
                         {"brickType", BrickTypeName(s->brickType)},
                         {"hp", s->GetHP()},
                         {"abilityType", AbilityName(s->GetAbilityType())},
                         {"x", Round4(p.x)},
                         {"y", Round4(p.y)},
                         {"collected", s->GetSquareType() == SQUARE_TYPE::BONUS && s->IsBonusCollected()}});
    }
    r["squares"] = std::move(squares);
  }
  if (BallPool* bp = BallPool::Instance) {
    r["turns"] = bp->TurnsEnded();
    r["ammo"] = bp->GetAvailableAmmo();
    r["balls_in_play"] = bp->GetActiveBubbles();
    r["launch_x"] = Round4(bp->GetLandingPosition().x);
  }
}

// What this run of the program played: its statistics, the skins as stored and the capsules
// drawn, the tutorials seen.
void ReportPlay(nlohmann::ordered_json& r) {
  const PlayStats& st = PlayStats::Get();
  r["bonus_collected"] = st.bonusCollected;
  r["run_start_ammo"] = st.runStartAmmo;
  r["run_bonus_collected"] = st.runBonusCollected;
  r["stars_collected"] = st.starsCollected;
  r["splits"] = st.splits;
  r["bounces_acquired"] = st.bouncesAcquired;
  r["springs"] = st.springs;
  r["lasers"] = st.lasers;
  r["deaths"] = st.deaths;
  r["bricks_destroyed"] = st.bricksDestroyed;
  r["stuck_pushes"] = st.stuckPushes;
  r["game_overs"] = st.gameOvers;
  r["continues"] = st.continues;
  r["continues_declined"] = st.declines;
  r["bonus_levels_paid"] = st.bonusLevelsPaid;
  // Skins as stored, and the capsules drawn in this run of the program.
  r["selected_skin"] = PlayerPrefsManager::GetSelectedSkinIndex();
  nlohmann::ordered_json owned = nlohmann::ordered_json::array();
  const std::vector<int> unlocked = PlayerPrefsManager::GetUnlockedSkins();
  // The stored list holds a flag per skin, and the report holds the indices of those set to 1:
  // flags 1, 0, 1 give [0, 2].
  for (size_t i = 0; i < unlocked.size(); ++i)
    if (unlocked[i] == 1) owned.push_back(static_cast<int>(i));
  r["owned_skins"] = std::move(owned);
  r["gachapon_draws"] = GachaponHandler::Instance ? GachaponHandler::Instance->Draws() : 0;
  // The flags of the tutorials marked seen, in the order of the tutorials' numbers.
  nlohmann::ordered_json seen = nlohmann::ordered_json::array();
  // The order of this list is the order of the report's array.
  for (std::string_view key : {TutorialHandler::FirstTutorialKey, TutorialHandler::FirstLaunchKey,
                               TutorialHandler::FirstSkinKey, TutorialHandler::ChallengeTutorialKey})
    if (TutorialHandler::HasSeenTutorial(key)) seen.push_back(std::string(key));
  r["tutorials_seen"] = std::move(seen);
  r["continues_by_advert"] = st.advertContinues;
  r["stars_doubled"] = st.starsDoubled;
}

// The analytics events this run sent, by name.
void ReportEvents(nlohmann::ordered_json& r) {
  // Made an object at once, since a default JSON value is null: a run without events reports {}.
  nlohmann::ordered_json events = nlohmann::ordered_json::object();
  if (Services* services = Services::Current())
    if (auto* recorded = dynamic_cast<RecordedAnalytics*>(&services->analytics()))
      for (const auto& [name, n] : recorded->counts()) events[name] = n;
  r["analytics_events"] = events;
}

}  // namespace

nlohmann::ordered_json BuildReport(Engine& engine, const RunInfo& run) {
  nlohmann::ordered_json r;
  r["frames"] = run.frames;
  r["sim_seconds"] = Round4(Time::time());
  r["wall_seconds"] = Round4(run.wallSeconds);
  r["fixed_steps"] = engine.fixedStepCount();
  r["seed"] = run.seed;

  if (GameHandler* gh = GameHandler::Instance) {
    r["state"] = std::string(StateName(gh->GetCurrentState()));
    r["session_stars"] = gh->SessionStars();
  }
  if (UIFlow* flow = UIFlow::Current()) r["view"] = flow->CurrentViewId();
  ReportChallenges(r);
  ReportProgress(r);
  ReportBoard(r);
  ReportPlay(r);
  ReportEvents(r);
  return r;
}

}  // namespace zuno::app
