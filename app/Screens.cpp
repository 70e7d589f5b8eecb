#include "app/Screens.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/Art.h"
#include "app/UiArt.h"
#include "app/views/AdvertView.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/Application.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIView.h"
#include "game/core/GameConstants.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/GachaponHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/ContinueHandler.h"
#include "game/screens/CreditsHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/PauseHandler.h"
#include "game/screens/UiEvents.h"
#include "game/services/HouseAdvertising.h"
#include "game/services/Services.h"

namespace zuno::app {
namespace {

struct Transition {
  std::string_view from;
  std::string_view event;
  std::string_view to;
};

constexpr std::string_view kAny = UIFlow::kAnyView;

// The graph between the views. The game's own events first: the first view comes from the save
// checker, and these lead there from nothing.
constexpr Transition kTransitions[] = {
    {kAny, uiflow::geOnFirstLaunch, ui::kGameplay},
    {kAny, uiflow::geOnSaveExists, ui::kGameplay},
    {kAny, uiflow::geOnNoSave, ui::kMenu},
    {ui::kGameplay, uiflow::geOnContinue, ui::kContinue},
    // Every brick that ends a move below the line asks for the game over: the offer stays.
    {ui::kContinue, uiflow::geOnContinue, ui::kContinue},
    {ui::kContinue, uiflow::geOnRetry, ui::kGameplay},
    {ui::kGameplay, uiflow::geOnGameOver, ui::kResults},
    {ui::kPause, uiflow::geOnGameOver, ui::kResults},
    {ui::kContinue, uiflow::geOnGameOver, ui::kResults},
    // A decline raises it again from the results once they are filled: they stay.
    {ui::kResults, uiflow::geOnGameOver, ui::kResults},
    // The views' own buttons.
    {ui::kMenu, uiflow::geOnPlay, ui::kGameplay},
    {ui::kMenu, uiflow::geOnSettings, ui::kSettings},
    {ui::kMenu, uiflow::geOnCredits, ui::kCredits},
    {ui::kSettings, uiflow::geOnBack, ui::kMenu},
    {ui::kSettings, uiflow::geOnCredits, ui::kCredits},
    {ui::kCredits, uiflow::geOnBackToMenu, ui::kMenu},
    {ui::kCredits, uiflow::geOnBackToSettings, ui::kSettings},
    {ui::kGameplay, uiflow::geOnPause, ui::kPause},
    {ui::kPause, uiflow::geOnResume, ui::kGameplay},
    {ui::kResults, uiflow::geOnPlay, ui::kGameplay},
    {ui::kResults, uiflow::geOnHome, ui::kMenu},
    {ui::kMenu, uiflow::geOnSkins, ui::kSkins},
    {ui::kResults, uiflow::geOnSkins, ui::kSkins},
    {ui::kSkins, uiflow::geOnBackToMenu, ui::kMenu},
    {ui::kSkins, uiflow::geOnBackToResults, ui::kResults},
    {ui::kSkins, uiflow::geOnGachapon, ui::kGachapon},
    {ui::kGachapon, uiflow::geOnBack, ui::kSkins},
    // Challenges: the catalogue opens a challenge into the HUD, which leads to its win or
    // game-over view (from the pause view too, on a quit); Next, Retry and Skip play again.
    {ui::kMenu, uiflow::geOnChallenges, ui::kChallenges},
    {ui::kChallenges, uiflow::geOnBack, ui::kMenu},
    // From the catalogue, or at start-up for a challenge named on the command line.
    {kAny, uiflow::geOnLoadLevel, ui::kGameplay},
    {kAny, uiflow::geOnLevelNotLoaded, ui::kChallenges},
    {ui::kGameplay, uiflow::geOnChallengeWin, ui::kChallengeWin},
    {ui::kGameplay, uiflow::geOnChallengeGameOver, ui::kChallengeGameOver},
    {ui::kPause, uiflow::geOnChallengeGameOver, ui::kChallengeGameOver},
    {ui::kChallengeWin, uiflow::geOnPlay, ui::kGameplay},
    {ui::kChallengeWin, uiflow::geOnHome, ui::kMenu},
    {ui::kChallengeGameOver, uiflow::geOnPlay, ui::kGameplay},
    {ui::kChallengeGameOver, uiflow::geOnUnlockedWithAds, ui::kGameplay},
    {ui::kChallengeGameOver, uiflow::geOnHome, ui::kMenu},
};


// What an event comes to where no transition takes it. An event the game raises for what just
// happened must not be lost: it waits under the pause until the resume brings back a view that
// takes it. Elsewhere it is refused on purpose, because the run or attempt it belongs to is no
// longer on the screen. The views' own button events are refused wherever no transition takes
// them (the press came from a view that has gone). A cell of the table that no rule covers is a
// fault of the graph, which the flow reports (and the test build stops on).
enum class Rule { Defer, Refuse };
struct EventRule {
  std::string_view from;
  std::string_view event;
  Rule rule;
};

constexpr std::string_view kOutsideEndlessRun[] = {ui::kMenu,     ui::kSettings,      ui::kCredits,
                                                   ui::kSkins,    ui::kGachapon,      ui::kChallenges,
                                                   ui::kChallengeWin, ui::kChallengeGameOver};
constexpr std::string_view kOutsideChallenge[] = {ui::kMenu,     ui::kSettings, ui::kCredits,    ui::kSkins,
                                                  ui::kGachapon, ui::kContinue, ui::kResults,    ui::kChallenges};

constexpr EventRule kEventRules[] = {
    // Endless: an end of a run under the pause waits for the resume (the game ends the run
    // after it anyway); a continue paid has nothing to go back to from the results.
    {ui::kPause, uiflow::geOnContinue, Rule::Defer},
    {ui::kPause, uiflow::geOnRetry, Rule::Defer},
    {ui::kGameplay, uiflow::geOnRetry, Rule::Refuse},  // already where a paid continue leads
    {ui::kResults, uiflow::geOnContinue, Rule::Refuse},
    {ui::kResults, uiflow::geOnRetry, Rule::Refuse},
    // Challenges: a win under the pause shows its win view after the resume. A win or loss
    // arriving once the attempt's result view is up, or a skip paid out after that view went,
    // belongs to an attempt already settled.
    {ui::kPause, uiflow::geOnChallengeWin, Rule::Defer},
    {ui::kChallengeWin, uiflow::geOnChallengeWin, Rule::Refuse},
    {ui::kChallengeWin, uiflow::geOnChallengeGameOver, Rule::Refuse},
    {ui::kChallengeGameOver, uiflow::geOnChallengeWin, Rule::Refuse},
    {ui::kChallengeGameOver, uiflow::geOnChallengeGameOver, Rule::Refuse},
    {ui::kGameplay, uiflow::geOnUnlockedWithAds, Rule::Refuse},
    {ui::kPause, uiflow::geOnUnlockedWithAds, Rule::Refuse},
    {ui::kChallengeWin, uiflow::geOnUnlockedWithAds, Rule::Refuse},
};

// The game's own events that belong to one endless run or one challenge attempt.
constexpr std::string_view kEndlessRunEvents[] = {uiflow::geOnContinue, uiflow::geOnRetry, uiflow::geOnGameOver};
constexpr std::string_view kChallengeEvents[] = {uiflow::geOnChallengeWin, uiflow::geOnChallengeGameOver,
                                                 uiflow::geOnUnlockedWithAds};

void AddEventRules(UIFlow& flow) {
  for (const EventRule& r : kEventRules) {
    if (r.rule == Rule::Defer)
      flow.AddDeferral(r.from, r.event);
    else
      flow.AddRefusal(r.from, r.event);
  }
  for (std::string_view event : kEndlessRunEvents)
    for (std::string_view view : kOutsideEndlessRun) flow.AddRefusal(view, event);
  for (std::string_view event : kChallengeEvents)
    for (std::string_view view : kOutsideChallenge) flow.AddRefusal(view, event);
  for (std::string_view event : uiflow::kButtonEvents) flow.AddRefusal(UIFlow::kAnyView, event);
#ifdef ZUNO_WIRING_ABORTS
  flow.SetStrictRouting(true);
#endif
}

}  // namespace

namespace views {

void HideAimWhileShowing(ViewContext& c, UIView& view) {
  view.AddShowEvent(0.f, [&gui = *c.set.gui] { gui.ANIM_ShowAimHider(); });
}

}  // namespace views

ScreenSet BuildScreens(Scene& scene) {
  uipalette::UsePackaged();
  const UiArt& art = UiArt::Get();
  const GameArt& game = GameArt::Get();
  ScreenSet set;

  // A game scene started on its own (tests, tools) still needs its texts.
  if (!LocalizationManager::Instance) scene.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();

  GameObject& root = scene.CreateObject("UI");
  set.canvas = &root.AddComponent<UICanvas>();
  set.canvas->sortingOrder = 10;
  UIFlow& flow = root.AddComponent<UIFlow>();
  set.flow = &flow;

  GameObject& handlers = scene.CreateObject("Screen Handlers");
  GUI_Handler& gui = handlers.AddComponent<GUI_Handler>();
  LabelsHandler& labels = handlers.AddComponent<LabelsHandler>();
  PauseHandler& pause = handlers.AddComponent<PauseHandler>();
  ContinueHandler& offer = handlers.AddComponent<ContinueHandler>();
  GameOverHandler& results = handlers.AddComponent<GameOverHandler>();
  CreditsHandler& credits = handlers.AddComponent<CreditsHandler>();
  ChallengeLoader& challengeLoader = handlers.AddComponent<ChallengeLoader>();
  ChallengeHandler& challenge = handlers.AddComponent<ChallengeHandler>();
  challenge.challengeLoader = &challengeLoader;
  challenge.skinArray.assign(kZunoSkinNames.begin(), kZunoSkinNames.begin() + GameConstants::SkinCount);
  set.challengeLoader = &challengeLoader;
  set.challenge = &challenge;
  set.gui = &gui;
  set.labels = &labels;
  set.pause = &pause;
  set.continueOffer = &offer;
  set.results = &results;
  set.credits = &credits;

  gui.sprAudioEnabled = art.soundOn;
  gui.sprAudioDisabled = art.soundOff;
  gui.sprLangEN = art.flagEN;
  gui.sprLangES = art.flagES;
  gui.sprLangDE = art.flagDE;
  gui.sprLangFR = art.flagFR;

  // Beneath every view: blocks presses on the board while a screen comes or goes.
  auto& hider = views::Full(root, "Aim Hider").AddComponent<UIImage>(Color{0.f, 0.f, 0.f, 0.f});
  hider.raycastTarget = true;
  hider.SetEnabled(false);
  hider.GetComponent<RectTransform>()->sortOrder = -10;
  gui.img_aimHider = &hider;

  views::ViewContext c{scene,
                       flow,
                       root,
                       art,
                       game,
                       set,
                       std::make_shared<std::string>(uiflow::geOnBackToMenu),
                       std::make_shared<std::string>(uiflow::geOnBackToMenu)};
  // In this order: later views draw over earlier ones.
  views::BuildMainMenu(c);
  views::BuildSettings(c);
  views::BuildCredits(c);
  GameObject& starTarget = views::BuildHud(c);
  views::BuildPause(c);
  views::BuildContinueOffer(c);
  views::BuildResults(c);
  views::BuildSkins(c);
  views::BuildGachapon(c);
  set.gachapon->skinStoreHandler = set.skins;
  views::RegisterNewSkinPopup(c);
  views::BuildChallenges(c);
  views::BuildChallengeWin(c);
  views::BuildChallengeGameOver(c);
  views::RegisterOutOfTriesPopup(c);
  views::BuildLevelBonus(c, starTarget);
  // Over everything: what the house advert network shows.
  if (Services* services = Services::Current())
    if (auto* house = dynamic_cast<HouseAdvertising*>(&services->advertising()))
      BuildAdvertOverlay(c, *house, Application::streamingAssetsPath() / "HouseAdverts.json");

  for (const Transition& t : kTransitions) flow.AddTransition(t.from, t.event, t.to);
  AddEventRules(flow);
  return set;
}

}  // namespace zuno::app
