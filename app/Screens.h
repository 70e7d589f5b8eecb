/*
 * Gives the game's UI its string ids and declares the call that builds that UI into a scene.
 * BuildScreens makes the canvas and flow first, then the handlers, then the views from back to
 * front, and last the transitions and event rules, which name views by the ids below. The returned
 * ScreenSet is how other code reaches the flow and handlers. Its raw pointers refer to components
 * on objects of the scene passed in, so they must not be used after those objects are gone.
 */
#pragma once
#include "engine/Scene.h"

namespace zuno {
// Forward declarations are enough here because ScreenSet holds only pointers; code that calls
// through one must include that class's own header.
class BonusStarsPool;
class ChallengeHandler;
class ChallengeLoader;
class ContinueHandler;
class CreditsHandler;
class GachaponHandler;
class GameOverHandler;
class GUI_Handler;
class LabelsHandler;
class LevelBonusChecker;
class PauseHandler;
class SkinStoreHandler;
class UICanvas;
class UIFlow;
}  // namespace zuno

namespace zuno::app {

// View and button ids of the screens (the headless player and tests press buttons by id).
namespace ui {
// View ids, the two ends of each transition in Screens.cpp. A new view needs its transitions
// there, and a place in kOutsideEndlessRun and kOutsideChallenge or rules of its own, or the
// game's events arriving on it are reported as faults.
inline constexpr const char* kMenu = "menu";
// Endless runs and challenge attempts share this view, so it is in neither of the lists that
// refuse the other mode's events.
inline constexpr const char* kGameplay = "gameplay";
// A challenge win raised here is held: resume leads to gameplay, and from there the win leads to
// its view. A challenge loss goes straight to its view.
inline constexpr const char* kPause = "pause";
inline constexpr const char* kContinue = "continue";
inline constexpr const char* kResults = "results";
inline constexpr const char* kSettings = "settings";
inline constexpr const char* kCredits = "credits";
inline constexpr const char* kChallenges = "challenges";
inline constexpr const char* kChallengeWin = "challenge_win";
inline constexpr const char* kChallengeGameOver = "challenge_gameover";

inline constexpr const char* kMenuPlay = "menu_play";
inline constexpr const char* kMenuSettings = "menu_settings";
inline constexpr const char* kMenuCredits = "menu_credits";
inline constexpr const char* kMenuQuit = "menu_quit";
inline constexpr const char* kHudPause = "hud_pause";
inline constexpr const char* kHudFastForward = "hud_fastforward";
inline constexpr const char* kHudRecall = "hud_recall";
inline constexpr const char* kPauseResume = "pause_resume";
inline constexpr const char* kPauseSound = "pause_sound";
inline constexpr const char* kPauseQuit = "pause_quit";
inline constexpr const char* kContinueAds = "continue_ads";
inline constexpr const char* kContinueStars = "continue_stars";
inline constexpr const char* kContinueClose = "continue_close";
inline constexpr const char* kResultsPlay = "results_play";
inline constexpr const char* kResultsHome = "results_home";
inline constexpr const char* kResultsDoubleStars = "results_double_stars";
inline constexpr const char* kSettingsSound = "settings_sound";
inline constexpr const char* kSettingsLanguage = "settings_language";
inline constexpr const char* kSettingsReduceMotion = "settings_reduce_motion";
inline constexpr const char* kSettingsBricks = "settings_bricks";
inline constexpr const char* kSettingsCredits = "settings_credits";
inline constexpr const char* kSettingsBack = "settings_back";
inline constexpr const char* kSettingsDataPrivacy = "settings_data_privacy";
inline constexpr const char* kCreditsBack = "credits_back";
// This id and the next are view ids, used in the transitions like the first group, not buttons.
inline constexpr const char* kSkins = "skins";
inline constexpr const char* kGachapon = "gachapon";
inline constexpr const char* kMenuSkins = "menu_skins";
inline constexpr const char* kResultsSkins = "results_skins";
inline constexpr const char* kSkinsBack = "skins_back";
inline constexpr const char* kSkinsGachapon = "skins_gachapon";
// Followed by the skin index: "skin_select_5".
inline constexpr const char* kSkinSelectPrefix = "skin_select_";
inline constexpr const char* kGachaponDraw = "gachapon_draw";
inline constexpr const char* kGachaponBack = "gachapon_back";
inline constexpr const char* kNewSkinShare = "new_skin_share";
inline constexpr const char* kNewSkinClose = "new_skin_close";
inline constexpr const char* kMenuChallenges = "menu_challenges";
inline constexpr const char* kChallengesBack = "challenges_back";
inline constexpr const char* kChallengesPrevious = "challenges_previous";
inline constexpr const char* kChallengesNext = "challenges_next";
// The catalogue's button of challenge N is "challenge_N".
inline constexpr const char* kChallengePrefix = "challenge_";
// These ids also begin with kChallengePrefix, so a prefix match alone does not prove a catalogue
// button; the rest must be a number.
inline constexpr const char* kChallengeWinNext = "challenge_win_next";
inline constexpr const char* kChallengeWinMenu = "challenge_win_menu";
inline constexpr const char* kChallengeOverRetry = "challenge_over_retry";
inline constexpr const char* kChallengeOverSkip = "challenge_over_skip";
inline constexpr const char* kChallengeOverMenu = "challenge_over_menu";
inline constexpr const char* kOutOfTriesAds = "out_of_tries_ads";
inline constexpr const char* kOutOfTriesDecline = "out_of_tries_decline";
}  // namespace ui

// What BuildScreens made.
struct ScreenSet {
  UICanvas* canvas = nullptr;
  UIFlow* flow = nullptr;
  // The handlers are set before any view is built, since view builders dereference them through
  // ViewContext.
  GUI_Handler* gui = nullptr;
  LabelsHandler* labels = nullptr;
  PauseHandler* pause = nullptr;
  ContinueHandler* continueOffer = nullptr;
  GameOverHandler* results = nullptr;
  CreditsHandler* credits = nullptr;
  LevelBonusChecker* levelBonus = nullptr;
  BonusStarsPool* bonusStars = nullptr;
  // Filled while the views are built; BuildScreens then hands this store to the gachapon handler,
  // so both must exist by that point.
  SkinStoreHandler* skins = nullptr;
  GachaponHandler* gachapon = nullptr;
  ChallengeLoader* challengeLoader = nullptr;
  // Its own challengeLoader points to the same loader as the field above.
  ChallengeHandler* challenge = nullptr;
};

// The UI of the game scene on the 540 x 1170 reference canvas: main menu, gameplay HUD, pause,
// continue offer, results, settings and credits, with the transition graph between them, the
// screen handlers bound to their buttons and view events, and the level-bonus star flight.
ScreenSet BuildScreens(Scene& scene);

}  // namespace zuno::app
