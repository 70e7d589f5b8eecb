/*
 * Interrupts turns and views at chosen moments and checks that the run, its saved state and its
 * buttons stay consistent. A typical test starts a run from the menu, prepares the board, cuts in
 * with a pause, key, recall or fresh boot, and then compares what the player sees with what was
 * stored. A fresh boot stands for a killed program, so only the stored preferences carry the run
 * across it. The order of the waits matters, since many checks are valid only during a slide or a
 * volley.
 */
#include <SDL2/SDL_keycode.h>

#include <string>

#include "app/KeyboardShortcuts.h"
#include "engine/Application.h"
#include "engine/physics/Collider2D.h"
#include "game/board/BonusBall.h"
#include "game/localization/LocalizationManager.h"
#include "game/screens/GameOverHandler.h"
#include "game/screens/PauseHandler.h"
#include "game/screens/ScreenText.h"
#include "game/services/Advertising.h"
#include "tests/support/ScreensFixture.h"

// Turns cut short by the player: pauses at awkward moments, kills, keys pressed early, the
// language switched between pauses, adverts that are not there.
namespace zuno::test {
namespace {

using app::ui::kContinue;
using app::ui::kGameplay;
using app::ui::kPause;
using app::ui::kResults;

class InterruptedTurn : public ScreensTest {
 protected:
  // The cast is unchecked, so it relies on the fixture having installed the fake advertising
  // service.
  FakeAdvertising& Ads() { return static_cast<FakeAdvertising&>(runtime().services().advertising()); }
  // Looks at bricks only, since other square types may lie lower; a brick exactly on the line
  // passes, and so does an empty list.
  static bool NoBrickBelowTheBottomLine(const std::vector<SaveSquare>& squares) {
    for (const SaveSquare& s : squares)
      if (s.type == SQUARE_TYPE::BRICK && s.position.y < Playfield::kBottomY) return false;
    return true;
  }
  // The frame runs while the key is down. The release is seen only by the next frame the caller
  // runs, so two calls in a row overlap cleanly: the second key's frame also carries the first
  // key's release.
  void PressKey(KeyCode key) {
    Input::KeyDown(key);
    Frames(1);
    Input::KeyUp(key);
  }
};

TEST_F(InterruptedTurn, APauseInTheSlideOfALosingMoveEndsTheRunAfterItAndNeverSavesTheBrickBelowTheLine) {
  enum class Then { Resume, Quit, Kill };
  const struct {
    const char* what;
    bool continueLeft;
    Then then;
    const char* view;  // where the run goes on
  } cases[] = {
      {"resume with the continue left", true, Then::Resume, kContinue},
      {"resume without it", false, Then::Resume, kResults},
      {"quit", true, Then::Quit, kResults},
      {"killed and started again", true, Then::Kill, kGameplay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
    // Spends the run's single continue, so that losing leads straight to the results and not to
    // the offer to go on.
    if (!c.continueLeft) PlayerPrefsManager::OnContinueUsed();
    ClearBoard();
    PlaceAt(SQUARE_TYPE::BRICK, 2, 8, 5);  // the next row pushes it below the bottom line
    // Ends the turn without a shot, which is enough to start the slide that loses the game.
    Pool().EndTurn();
    // The slide lasts about 0.5 s, so 0.2 s puts the pause in the middle of it; the next line
    // confirms that the board is still moving.
    Seconds(0.2f);
    ASSERT_TRUE(AnySliding());
    ASSERT_TRUE(Tap(app::ui::kHudPause));
    ASSERT_TRUE(ReachView(kPause));
    Seconds(1.f);  // the slide ends under the pause
    EXPECT_FALSE(AnySliding());
    // The losing move has finished, yet the pause must hold: the end of the run waits for the
    // player's choice.
    EXPECT_EQ(CurrentState(), State::PAUSE);
    EXPECT_EQ(ViewId(), kPause);
    // Checked before the choice is made, because this is the save that a kill during the pause
    // would leave behind.
    EXPECT_TRUE(NoBrickBelowTheBottomLine(PlayerPrefsManager::GetSavedSquares()));

    switch (c.then) {
      case Then::Resume: ASSERT_TRUE(Tap(app::ui::kPauseResume)); break;
      case Then::Quit: ASSERT_TRUE(Tap(app::ui::kPauseQuit)); break;
      // Boots again on the stored preferences and expects the board directly, without a tap on the
      // menu's play button.
      case Then::Kill: ASSERT_NO_FATAL_FAILURE(Boot()); break;
    }
    EXPECT_TRUE(ReachView(c.view));
    if (c.then == Then::Kill) {
      // The restored board must not hold the losing brick either, or the run would start already
      // lost.
      for (const LevelSquare* s : Live(SQUARE_TYPE::BRICK)) EXPECT_GE(s->transform().position().y, Playfield::kBottomY);
      EXPECT_EQ(CurrentState(), State::GAMEPLAY);
    } else {
      EXPECT_EQ(CurrentState(), State::GAMEOVER);
    }
  }
}

TEST_F(InterruptedTurn, ABonusCollectedBeforeAPauseIsPaidOnceWhetherTheGameIsKilledOrResumed) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed in the pause" : "resumed");
    ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
    ClearBoard();
    LevelSquare& bonus = PlaceAt(SQUARE_TYPE::BONUS, 3, 6);
    PlaceAt(SQUARE_TYPE::BRICK, 0, 2, 50);
    // Three balls and one bonus make four. A bonus paid twice, once at the pause and again at the
    // end of the turn, would give five.
    Pool().SetBallCount(3);
    ShootAtAngle(90.f);  // straight through the bonus
    // Stops as soon as the bonus is hit, so the pause falls after the collection but before the
    // turn has ended.
    ASSERT_TRUE(RunUntil([&] { return bonus.IsBonusCollected(); }, 2.f));
    ASSERT_TRUE(Pool().IsTurnInProgress());
    ASSERT_TRUE(Tap(app::ui::kHudPause));
    EXPECT_EQ(PlayerPrefsManager::GetSavedBallCount(), 4) << "the saved count holds the collected ball";
    if (killed) {
      ASSERT_NO_FATAL_FAILURE(Boot());
      ASSERT_TRUE(ReachView(kGameplay));
      ASSERT_TRUE(Settle());
      EXPECT_TRUE(Live(SQUARE_TYPE::BONUS).empty()) << "the collected bonus does not come back";
      // The kill lost the volley in flight, so a new shot is needed for the shared checks below to
      // have a turn to finish.
      ShootAtAngle(60.f);
    } else {
      ASSERT_TRUE(Tap(app::ui::kPauseResume));
    }
    ASSERT_TRUE(FinishTurn());
    ASSERT_TRUE(Settle());
    // The usable balls and the stored count have to agree, whichever way the turn was taken up
    // again.
    EXPECT_EQ(Pool().GetAvailableAmmo(), 4);
    EXPECT_EQ(PlayerPrefsManager::GetSavedBallCount(), 4);
  }
}

TEST_F(InterruptedTurn, TheVolleyButtonsAndTheirKeysComeOnlyFiveSecondsIntoAVolleyAndNotAfterIt) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  engine().scenes().active()->CreateObject("KeyboardShortcuts").AddComponent<app::KeyboardShortcuts>();  // as the
                                                                                                         // program does
  GameObject& fast = ButtonById(app::ui::kHudFastForward).gameObject();
  ClearBoard();
  Pool().SetBallCount(150);
  ShootAtAngle(88.f);
  // One second in, the volley is running but the buttons are still hidden, so both keys must do
  // nothing.
  Seconds(1.f);
  PressKey(SDLK_f);
  PressKey(SDLK_r);
  EXPECT_EQ(Time::timeScale(), 1.f) << "F before the buttons are offered";
  EXPECT_FALSE(Pool().IsRetracting()) << "R before the buttons are offered";
  ASSERT_TRUE(RunUntil([&] { return fast.activeSelf(); }, 5.f));
  // The colour at normal speed, kept to compare with the lit button.
  const Color slow = ButtonById(app::ui::kHudFastForward).targetGraphic->color();
  PressKey(SDLK_f);
  EXPECT_EQ(Time::timeScale(), 3.f);
  // Gives the button a frame to take its new colour after the key was handled.
  Frames(1);
  EXPECT_NE(ButtonById(app::ui::kHudFastForward).targetGraphic->color(), slow) << "lit while fast";
  PressKey(SDLK_r);
  EXPECT_TRUE(Pool().IsRetracting());
  ASSERT_TRUE(FinishTurn(2.f));
  ASSERT_TRUE(Settle());

  // A turn that ends a little before the 5 s mark: the mark falls in the slide of the board.
  ShootAtAngle(88.f);  // 150 balls: still launching at the recall
  // At 4 s the recall starts, the turn ends near 4.6 s and the slide near 5.1 s, so a timer left
  // running from the shot would go off during the slide.
  Seconds(4.f);
  ASSERT_TRUE(Pool().IsTurnInProgress());
  Pool().GUI_RetractRemainingBalls();  // the turn ends 0.6 s later, the board slides for 0.5 s
  ASSERT_TRUE(FinishTurn(1.f));
  ASSERT_TRUE(RunUntil([&] { return Main().CanShoot(); }, 1.f));
  // Moves well past the 5 s mark, so that a late offer would be visible by now.
  Seconds(0.5f);
  EXPECT_FALSE(fast.activeSelf()) << "not offered while the player aims";
  EXPECT_FALSE(ButtonById(app::ui::kHudRecall).gameObject().activeSelf());
  // The key follows the hidden button: with no volley in flight there is nothing to recall.
  PressKey(SDLK_r);
  EXPECT_FALSE(Pool().IsRetracting());
}

TEST_F(InterruptedTurn, ThePauseReadsYesAndNoInTheLanguageOfTheMoment) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  LocalizationManager& texts = *LocalizationManager::Instance;
  // The pause line is a pattern with the word for yes put into it. Both parts are read in the
  // starting language, as the text the later ones must differ from.
  const std::string english =
      FormatText(texts.GetText(LocalizationManager::PAUSE_CONTINUE), texts.GetText(LocalizationManager::UNIVERSAL_YES));
  // Four switches go once round the languages and end on the first one again, which is why the
  // last step is not expected to differ from the starting text.
  for (int step = 0; step < 4; ++step) {
    texts.NextLanguage();
    ASSERT_TRUE(Tap(app::ui::kHudPause));
    ASSERT_TRUE(ReachView(kPause));
    const std::string expected = FormatText(texts.GetText(LocalizationManager::PAUSE_CONTINUE),
                                            texts.GetText(LocalizationManager::UNIVERSAL_YES));
    EXPECT_EQ(LabelText(PauseHandler::Instance->lbl_continue), expected) << "language " << texts.GetLang();
    if (step < 3) {
      EXPECT_NE(expected, english);
    }
    // Resuming matters: the next switch then happens with the pause closed, so the view has to
    // build its line anew on opening.
    ASSERT_TRUE(Tap(app::ui::kPauseResume));
    ASSERT_TRUE(ReachView(kGameplay));
  }
}

TEST_F(InterruptedTurn, AdvertButtonsCanBePressedOnlyWhileARewardedAdvertIsReady) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  // Gives the results screen some stars to double.
  Handler().AddSessionStars(3);
  LoseTheMove();
  ASSERT_TRUE(ReachView(kContinue));
  UIButton& ads = ButtonById(app::ui::kContinueAds);
  // Goes both ways, so the button must also lock again when an advert is lost while the view stays
  // open.
  for (bool ready : {false, true, false}) {
    Ads().SetRewardedLoaded(ready);
    Frames(1);
    EXPECT_EQ(ads.IsInteractable(), ready) << (ready ? "ready" : "none loaded");
  }
  ASSERT_TRUE(Tap(app::ui::kContinueClose));
  ASSERT_TRUE(ReachView(kResults));
  UIButton& twice = ButtonById(app::ui::kResultsDoubleStars);
  // The loop above ended with no advert loaded, so the results open with their button locked.
  EXPECT_FALSE(twice.IsInteractable());
  Ads().SetRewardedLoaded(true);
  Frames(1);
  EXPECT_TRUE(twice.IsInteractable());
  // Calls the handler directly instead of tapping the button, then allows two frames for the
  // reward to be handled.
  GameOverHandler::Instance->GUI_ShowRewardedAdDoubleStars();
  Frames(2);
  EXPECT_FALSE(twice.IsInteractable()) << "one doubling per results screen";
}

}  // namespace
}  // namespace zuno::test

namespace zuno::test {
namespace {

TEST_F(InterruptedTurn, EscapePausesARunAndGoesBackInTheMenusButNeverQuits) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  engine().scenes().active()->CreateObject("KeyboardShortcuts").AddComponent<app::KeyboardShortcuts>();
  struct Step {
    const char* before;  // a button pressed first, or nullptr
    const char* from;
    const char* to;
  };
  // Each row starts in the view where the row before it ended, so the order cannot be changed
  // freely. A row taps its first entry if it has one, waits for the second, presses Escape and
  // expects the third; equal views mean that Escape does nothing there.
  const Step steps[] = {
      {nullptr, app::ui::kGameplay, app::ui::kPause},  // pauses the run
      {nullptr, app::ui::kPause, app::ui::kGameplay},  // and resumes it
      {app::ui::kHudPause, app::ui::kPause, app::ui::kGameplay},
      {nullptr, app::ui::kGameplay, app::ui::kPause},
      {app::ui::kPauseQuit, app::ui::kResults, app::ui::kResults},  // nothing to go back to
      {app::ui::kResultsHome, app::ui::kMenu, app::ui::kMenu},
      {app::ui::kMenuSettings, app::ui::kSettings, app::ui::kMenu},
      {app::ui::kMenuCredits, app::ui::kCredits, app::ui::kMenu},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.from) + " -> " + s.to);
    if (s.before) {
      ASSERT_TRUE(Tap(s.before));
    }
    // Making a std::string compares the characters of the two names instead of their addresses.
    if (s.before && std::string(s.before) == app::ui::kHudPause) {
      // Losing the window's focus pauses as the button does; the pause view's Escape resumes.
      ASSERT_TRUE(ReachView(app::ui::kPause));
      EXPECT_FALSE(app::KeyboardShortcuts::PauseRun()) << "already paused";
    }
    ASSERT_TRUE(ReachView(s.from, 5.f));
    PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(ReachView(s.to, 5.f));
    EXPECT_FALSE(Application::quitRequested());
  }
  // The last row ended in the menu, where there is no run. The call reports whether it paused
  // anything, so it returns false here and true once a run is on.
  EXPECT_FALSE(app::KeyboardShortcuts::PauseRun()) << "no run to pause in the menu";
  ASSERT_TRUE(Tap(app::ui::kMenuPlay));
  ASSERT_TRUE(ReachView(app::ui::kGameplay, 5.f));
  EXPECT_TRUE(app::KeyboardShortcuts::PauseRun());
  EXPECT_TRUE(ReachView(app::ui::kPause));
}

TEST_F(InterruptedTurn, TheSoundSwitchesShowOnAndOffAsTwoFaces) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  ASSERT_TRUE(Tap(app::ui::kHudPause));
  ASSERT_TRUE(ReachView(app::ui::kPause));
  // The sound starts switched on; this colour and the next are the two faces that later checks
  // compare against.
  const Color on = ButtonById(app::ui::kPauseSound).targetGraphic->color();
  ASSERT_TRUE(Tap(app::ui::kPauseSound));
  Frames(1);
  const Color off = ButtonById(app::ui::kPauseSound).targetGraphic->color();
  EXPECT_NE(off, on);
  ASSERT_TRUE(Tap(app::ui::kPauseSound));
  Frames(1);
  EXPECT_EQ(ButtonById(app::ui::kPauseSound).targetGraphic->color(), on);
  ASSERT_TRUE(Tap(app::ui::kPauseSound));  // off again: the settings' switch shows it as well
  ASSERT_TRUE(Tap(app::ui::kPauseQuit));
  ASSERT_TRUE(ReachView(app::ui::kResults, 5.f));
  ASSERT_TRUE(Tap(app::ui::kResultsHome));
  ASSERT_TRUE(ReachView(app::ui::kMenu, 5.f));
  ASSERT_TRUE(Tap(app::ui::kMenuSettings));
  ASSERT_TRUE(ReachView(app::ui::kSettings));
  // Both switches show one stored setting, so a change made in the pause must reach the settings
  // view, in the same colour.
  EXPECT_EQ(ButtonById(app::ui::kSettingsSound).targetGraphic->color(), off);
}

}  // namespace
}  // namespace zuno::test
