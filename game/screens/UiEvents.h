#pragma once
#include <string_view>

// Every UI flow event name and popup name of the game, in one place. The game raises events and
// opens popups by these names; the screens route them (app/Screens.cpp). A name that is raised
// but not routed from the view where it is raised leaves the game waiting on a screen that
// never comes, so a new name goes here and into the routing table of the screens together.
namespace zuno::uiflow {

// --- Raised by the game --------------------------------------------------------------------------
// A lost move with the continue still available (GameHandler): to the continue offer.
inline constexpr std::string_view geOnContinue = "OnContinue";
// A continue was paid (ContinueHandler): back to the HUD.
inline constexpr std::string_view geOnRetry = "OnRetry";
// A run ends (ContinueHandler on a decline, then GameOverHandler once the results are filled,
// so twice in a row on a decline): to the results, which stay.
inline constexpr std::string_view geOnGameOver = "OnGameOver";
// The game scene's first view (SaveChecker): into play, or the main menu.
inline constexpr std::string_view geOnFirstLaunch = "OnFirstLaunch";
inline constexpr std::string_view geOnSaveExists = "OnSaveExists";
inline constexpr std::string_view geOnNoSave = "OnNoSave";

// Challenges: an unlocked challenge chosen in the catalogue (ChallengeButton), a won challenge's
// effect finished, a lost challenge, the next challenge unlocked by the skip advert
// (ChallengeHandler).
inline constexpr std::string_view geOnLoadLevel = "OnLoadLevel";
inline constexpr std::string_view geOnChallengeWin = "OnChallengeWin";
inline constexpr std::string_view geOnChallengeGameOver = "OnChallengeGameOver";
inline constexpr std::string_view geOnUnlockedWithAds = "OnUnlockedWithAds";
// A challenge whose level file is missing or damaged (LevelBuilder): back to the catalogue.
inline constexpr std::string_view geOnLevelNotLoaded = "OnLevelNotLoaded";

// --- Raised by the views' own buttons: navigation without game code ---------------------------
inline constexpr std::string_view geOnPlay = "OnPlay";                      // menu, results: into play
inline constexpr std::string_view geOnHome = "OnHome";                      // results: to the main menu
inline constexpr std::string_view geOnPause = "OnPause";                    // HUD: to the pause view
inline constexpr std::string_view geOnResume = "OnResume";                  // pause: back to the HUD
inline constexpr std::string_view geOnSettings = "OnSettings";              // menu: to the settings
inline constexpr std::string_view geOnCredits = "OnCredits";                // menu, settings: to the credits
inline constexpr std::string_view geOnBack = "OnBack";                      // settings: to the main menu
inline constexpr std::string_view geOnBackToMenu = "OnBackToMenu";          // credits opened from the menu
inline constexpr std::string_view geOnBackToSettings = "OnBackToSettings";  // credits opened from the settings
inline constexpr std::string_view geOnBackToResults = "OnBackToResults";    // skins opened from the results
// The skin store (menu, results), the capsule machine (skin store; its Back is geOnBack), and
// the challenge catalogue (menu). The tutorials add no event: their stages point at the
// buttons that raise these.
inline constexpr std::string_view geOnChallenges = "OnChallenges";
inline constexpr std::string_view geOnSkins = "OnSkins";
inline constexpr std::string_view geOnGachapon = "OnGachapon";

// Every event the views' own buttons raise.
inline constexpr std::string_view kButtonEvents[] = {
    geOnPlay,      geOnHome,         geOnPause,          geOnResume,        geOnSettings,
    geOnCredits,   geOnBack,         geOnBackToMenu,     geOnBackToSettings, geOnBackToResults,
    geOnChallenges, geOnSkins,       geOnGachapon};
// Every event the game raises.
inline constexpr std::string_view kGameEvents[] = {
    geOnContinue,  geOnRetry,        geOnGameOver,       geOnFirstLaunch,   geOnSaveExists,
    geOnNoSave,    geOnLoadLevel,    geOnChallengeWin,   geOnChallengeGameOver, geOnUnlockedWithAds,
    geOnLevelNotLoaded};

// --- Popups by name ------------------------------------------------------------------------------
// The first time in a challenge attempt that the tries run out (ChallengeHandler).
inline constexpr std::string_view kOutOfTriesPopup = "Out Of Tries Popup";
// A skin drawn in the gachapon (GachaponHandler).
inline constexpr std::string_view kNewSkinPopup = "New Skin Popup";

}  // namespace zuno::uiflow
