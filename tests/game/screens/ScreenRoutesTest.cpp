#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoPlayer.h"
#include "engine/ui/UIPopup.h"
#include "game/core/GameConstants.h"
#include "game/screens/UiEvents.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

namespace ui = app::ui;

class ScreenRoutes : public ScreensTest {
 protected:
  // The view the event leads to from `from` ("" before the first view), or "<nowhere>".
  std::string TargetFrom(const std::string& from, std::string_view event) {
    if (!from.empty()) {
      Flow().ShowView(from, true);
      EXPECT_EQ(ViewId(), from);
    }
    UIView* to = Flow().TargetOf(event);
    return to ? to->id : std::string("<nowhere>");
  }
  // The view whose tree holds the button, or "<none>".
  std::string ViewOfButton(const char* id) {
    UIButton* b = Flow().FindButton(id);
    UIView* v = b ? b->gameObject().GetComponentInParent<UIView>() : nullptr;
    return v ? v->id : std::string("<none>");
  }
};

// A misrouted event is a soft-lock: the game waits on a view that never comes. Every event the
// game or a view raises, from every view where it can be raised.
TEST_F(ScreenRoutes, EveryEventIsRoutedFromWhereItIsRaised) {
  const std::string start;  // the scene has just started: no view yet
  const struct {
    std::string_view event;
    std::vector<std::string> from;
    std::string to;
  } routes[] = {
      {uiflow::geOnFirstLaunch, {start}, ui::kGameplay},
      {uiflow::geOnSaveExists, {start}, ui::kGameplay},
      {uiflow::geOnNoSave, {start}, ui::kMenu},
      // A loss with the continue left; again while the offer is up (several bricks fell).
      {uiflow::geOnContinue, {ui::kGameplay, ui::kContinue}, ui::kContinue},
      {uiflow::geOnRetry, {ui::kContinue}, ui::kGameplay},
      // A loss with the continue spent, quitting a pause, a decline, and the results' own raise.
      {uiflow::geOnGameOver, {ui::kGameplay, ui::kPause, ui::kContinue, ui::kResults}, ui::kResults},
      {uiflow::geOnPlay, {ui::kMenu, ui::kResults, ui::kChallengeWin, ui::kChallengeGameOver}, ui::kGameplay},
      {uiflow::geOnHome, {ui::kResults, ui::kChallengeWin, ui::kChallengeGameOver}, ui::kMenu},
      {uiflow::geOnPause, {ui::kGameplay}, ui::kPause},
      {uiflow::geOnResume, {ui::kPause}, ui::kGameplay},
      {uiflow::geOnSettings, {ui::kMenu}, ui::kSettings},
      {uiflow::geOnCredits, {ui::kMenu, ui::kSettings}, ui::kCredits},
      {uiflow::geOnBack, {ui::kSettings, ui::kChallenges}, ui::kMenu},
      {uiflow::geOnBackToMenu, {ui::kCredits, ui::kSkins}, ui::kMenu},
      {uiflow::geOnSkins, {ui::kMenu, ui::kResults}, ui::kSkins},
      {uiflow::geOnBackToResults, {ui::kSkins}, ui::kResults},
      {uiflow::geOnGachapon, {ui::kSkins}, ui::kGachapon},
      {uiflow::geOnBack, {ui::kGachapon}, ui::kSkins},
      // Challenges: the catalogue, a challenge chosen there (or named on the command line), its
      // win, its loss (in play, or quitting the pause) and the skip advert from its game over.
      {uiflow::geOnChallenges, {ui::kMenu}, ui::kChallenges},
      {uiflow::geOnLoadLevel, {start, ui::kChallenges}, ui::kGameplay},
      {uiflow::geOnChallengeWin, {ui::kGameplay}, ui::kChallengeWin},
      {uiflow::geOnChallengeGameOver, {ui::kGameplay, ui::kPause}, ui::kChallengeGameOver},
      {uiflow::geOnUnlockedWithAds, {ui::kChallengeGameOver}, ui::kGameplay},
      {uiflow::geOnBackToSettings, {ui::kCredits}, ui::kSettings},
  };
  ASSERT_EQ(Flow().CurrentView(), nullptr) << "the start events are checked first, before the first frame";
  for (const auto& r : routes)
    for (const std::string& from : r.from)
      EXPECT_EQ(TargetFrom(from, r.event), r.to) << r.event << " from " << (from.empty() ? "the start" : from);
}

// Every event against every view: routed, waiting for a view that takes it, or refused by a
// written rule; nothing is left to be dropped by chance. Only the pause holds events back.
TEST_F(ScreenRoutes, EveryEventFromEveryViewIsRoutedDeferredOrRefused) {
  using D = UIFlow::Disposition;
  std::vector<std::string_view> events(std::begin(uiflow::kGameEvents), std::end(uiflow::kGameEvents));
  events.insert(events.end(), std::begin(uiflow::kButtonEvents), std::end(uiflow::kButtonEvents));
  const std::vector<std::pair<std::string, std::string_view>> deferred = {
      {ui::kPause, uiflow::geOnContinue}, {ui::kPause, uiflow::geOnRetry}, {ui::kPause, uiflow::geOnChallengeWin}};
  for (UIView* view : Flow().views())
    for (std::string_view event : events) {
      SCOPED_TRACE(std::string(event) + " from " + view->id);
      const D d = Flow().DispositionOf(view->id, event);
      EXPECT_NE(d, D::Unrouted);
      const bool waits = std::find(deferred.begin(), deferred.end(), std::pair{view->id, event}) != deferred.end();
      EXPECT_EQ(d == D::Deferred, waits);
    }
  // A popup lies over a view and leaves the events to the view beneath it.
  ASSERT_TRUE(RunUntil([this] { return Flow().CurrentView() != nullptr; }, 2.f));
  const std::string beneath = ViewId();
  for (std::string_view name : {uiflow::kOutOfTriesPopup, uiflow::kNewSkinPopup}) {
    UIPopup* popup = Flow().GetPopup(name);
    ASSERT_NE(popup, nullptr) << name;
    Flow().ShowPopup(popup, true);
    EXPECT_EQ(ViewId(), beneath) << name;
  }
}

// A button that raises an event needs a transition from its own view.
TEST_F(ScreenRoutes, EveryButtonEventLeavesItsView) {
  int named = 0;
  for (UIView* view : Flow().views()) {
    std::vector<UIButton*> buttons;
    view->gameObject().GetComponentsInChildren<UIButton>(buttons, true);
    for (UIButton* b : buttons) {
      if (b->eventName.empty()) continue;
      ++named;
      EXPECT_NE(TargetFrom(view->id, b->eventName), "<nowhere>") << b->id << " raises " << b->eventName;
    }
  }
  EXPECT_GT(named, 0);
}

// The headless player reads one row per view: a view without one would hold it there, and a row
// that names a button of another view would press nothing.
TEST_F(ScreenRoutes, TheHeadlessPlayerKnowsWhatToPressOnEveryView) {
  using Step = app::MenuTour::Step;
  for (const int stock : {0, GameConstants::ContinuePrice}) {  // the continue offer looks at the stock
    PlayerPrefsManager::SetPlayerStarStock(stock);
    for (UIView* view : Flow().views()) {
      if (view->id == ui::kGameplay) continue;  // the HUD is played by aiming
      SCOPED_TRACE(view->id);
      const app::ScreenRow* row = app::FindScreenRow(view->id);
      ASSERT_NE(row, nullptr);
      for (const Step step : {Step::None, Step::ToSettings, Step::ChangeLanguage, Step::ToCredits, Step::BackToMenu})
        for (int arrivals = 1; arrivals <= 5; ++arrivals) {
          app::MenuTour tour;
          tour.step = step;
          tour.arrivals[view->id] = arrivals;
          const app::ScreenPress press = row->choose(tour);
          ASSERT_NE(press.button, nullptr);
          EXPECT_EQ(ViewOfButton(press.button), view->id) << press.button;
        }
    }
  }
  for (const app::ScreenRow& row : app::ScreenRows())
    EXPECT_TRUE(Flow().FindView(row.view) != nullptr || Flow().HasPopup(row.view))
        << "a row for a view or popup the flow does not have: " << row.view;
}

}  // namespace
}  // namespace zuno::test
