/*
 * Checks the effects that accompany play: the streak with its words and rising pitch, the shake of
 * the camera, and the sounds and pops. Most tests raise the events of the board, the volley or the
 * run directly instead of playing shots, then step frames and read what the handlers did. So they
 * test the listening side as it is wired up in the real game scene. The stored preference for
 * reduced motion is the one switch that stops the shake.
 */
#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/TextRenderer.h"
#include "engine/storage/PreferenceStore.h"
#include "game/presentation/PopParticle.h"
#include "game/presentation/SFX_Handler.h"
#include "game/presentation/ScreenShake.h"
#include "game/presentation/StreakHandler.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

class Juice : public ScreensTest {
 protected:
  StreakHandler& Streaks() { return *StreakHandler::Instance; }
  Camera& MainCamera() { return *Camera::main(); }
  // A brick broken now, as the board announces it.
  void Break() { Builder().onBrickDestroyed.Raise(); }
};

TEST_F(Juice, QuickBreaksBuildAStreakWithWordsAPitchThatRisesAndOneBigClear) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  int bigClears = 0;
  Subscription counted = Streaks().onBigClear.Listen([&] { ++bigClears; });
  const TextRenderer& word = *Streaks().lbl_word;
  const TextRenderer& count = *Streaks().lbl_count;
  const AudioSource& voice = *SFX_Handler::Instance->streakSource;

  Pool().onShot.Raise();
  float lastPitch = 0.f;
  struct Step {
    int count;
    const char* word;  // what shows once this many have broken
  };
  // Counts are totals since the shot, not steps: going from 3 to 6 breaks three more bricks. A
  // word stays until the next one replaces it, so 9 still reads "Great!" and 14 "Amazing!".
  const Step steps[] = {{1, ""},        {2, ""},         {3, ""},        {6, "Great!"},
                        {9, "Great!"},  {10, "Amazing!"}, {14, "Amazing!"}, {15, "Unstoppable!"},
                        {24, "Unstoppable!"}};
  int broken = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.count);
    while (broken < s.count) {
      Break();
      ++broken;
      // The gap has to stay within the streak's window, or the count would start again between two
      // bricks.
      Seconds(0.1f);
    }
    EXPECT_EQ(Streaks().Count(), s.count);
    EXPECT_EQ(word.text, s.word);
    // Below this count the number is fully transparent, and the checks of text and pitch don't
    // apply yet.
    if (s.count < StreakHandler::kShowFrom) {
      EXPECT_EQ(count.color().a, 0.f) << "two bricks are no streak yet";
      continue;
    }
    EXPECT_EQ(count.text, "\u00D7" + std::to_string(s.count));
    EXPECT_EQ(count.color().a, 1.f);
    // Equal is allowed because the pitch stops rising at the top step; the small tolerance below
    // is for rounding.
    EXPECT_GE(voice.pitch(), lastPitch) << "each brick of the streak sounds no lower than the last";
    EXPECT_LE(voice.pitch(), SFX_Handler::StreakPitch(SFX_Handler::kStreakTopStep) + 1e-4f);
    lastPitch = voice.pitch();
  }
  EXPECT_GT(lastPitch, 1.5f) << "well up the scale after two dozen bricks";
  EXPECT_EQ(bigClears, 1) << "one big clear per volley, however long the streak";

  // A pause longer than the window ends it: the texts fade and the next brick starts afresh.
  Seconds(StreakHandler::kWindow + StreakHandler::kFadeSeconds + 0.1f);
  // The wait covers the window and the whole fade, so the number must be entirely gone, not just
  // fainter.
  EXPECT_EQ(count.color().a, 0.f);
  EXPECT_EQ(word.text, "");
  Break();
  EXPECT_EQ(Streaks().Count(), 1);

  // A new volley starts again too, and may make its own big clear.
  Pool().onShot.Raise();
  // Just enough bricks for one big clear. It can only be counted if the shot has also lifted the
  // limit of one per volley.
  for (int i = 0; i < StreakHandler::kBigClear; ++i) {
    Break();
    Seconds(0.05f);
  }
  EXPECT_EQ(bigClears, 2);
}

TEST_F(Juice, BigMomentsShakeOnlyThePictureAndReduceMotionStopsIt) {
  struct Case {
    const char* what;
    bool reduce;
    bool gameOver;  // else a checkpoint
  };
  const Case cases[] = {{"checkpoint", false, false},
                        {"game over", false, true},
                        {"checkpoint, reduced", true, false},
                        {"game over, reduced", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(PlayFromMenu([&] {
      // This flips the stored value, so each case relies on starting with it off. The assertion
      // after it confirms that.
      if (c.reduce) PlayerPrefsManager::ToggleReduceMotion();
    }));
    ASSERT_EQ(PlayerPrefsManager::IsReduceMotion(), c.reduce);
    Camera& camera = MainCamera();
    const glm::vec2 screen{200.f, 700.f};
    // Taken before the shake. The shake may move only the drawing offset, so the same screen point
    // has to give exactly this world point in every frame.
    const glm::vec3 pressed = camera.ScreenToWorldPoint(screen);
    if (c.gameOver)
      LoseTheMove();
    else
      Builder().onCheckpoint.Raise(5);
    float most = 0.f;
    for (int i = 0; i < 12; ++i) {
      Frames(1);
      // Keeps the largest offset of twelve frames, since a shaking picture may be close to its
      // rest position in any single one.
      most = std::max(most, glm::length(camera.drawOffset));
      EXPECT_EQ(camera.ScreenToWorldPoint(screen), pressed) << "a press lands where it always did";
    }
    if (c.reduce) {
      EXPECT_EQ(most, 0.f);
    } else {
      EXPECT_GT(most, 0.02f);
      EXPECT_LT(most, 0.2f) << "small";
    }
    Seconds(0.6f);
    // An exact comparison: a small leftover offset would shift the picture for good.
    EXPECT_EQ(camera.drawOffset, glm::vec2(0.f)) << "short, and back exactly where it was";
  }
}

TEST_F(Juice, TheSettingsSwitchIsKeptAcrossLaunchesAndStopsAShakeAtOnce) {
  // The settings' switch flips the stored preference, which the next launch reads back.
  ASSERT_NO_FATAL_FAILURE(BootWith(Returning));
  EXPECT_FALSE(PlayerPrefsManager::IsReduceMotion()) << "off unless chosen";
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  ASSERT_TRUE(Tap(app::ui::kMenuSettings));
  ASSERT_TRUE(ReachView(app::ui::kSettings));
  ASSERT_TRUE(Tap(app::ui::kSettingsReduceMotion));
  EXPECT_TRUE(PlayerPrefsManager::IsReduceMotion());
  // No seed this time, so the setting can only come from what the press stored.
  ASSERT_NO_FATAL_FAILURE(Boot());
  EXPECT_TRUE(PlayerPrefsManager::IsReduceMotion());
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  ASSERT_TRUE(Tap(app::ui::kMenuSettings));
  ASSERT_TRUE(ReachView(app::ui::kSettings));
  // The second press turns reduced motion off again, which the shake below needs in order to move
  // at all.
  ASSERT_TRUE(Tap(app::ui::kSettingsReduceMotion));
  EXPECT_FALSE(PlayerPrefsManager::IsReduceMotion());

  // Switched on in the middle of a shake, the picture stops moving in the next frame.
  ScreenShake::Instance->Shake(ScreenShake::kGameOver);
  Frames(2);
  // Makes sure the picture is really moving; otherwise the zero offset at the end would prove
  // nothing.
  ASSERT_NE(MainCamera().drawOffset, glm::vec2(0.f));
  // Called directly, because walking to the settings would take frames in which the shake could
  // end by itself.
  Gui().GUI_ToggleReduceMotion();
  Frames(1);
  EXPECT_EQ(MainCamera().drawOffset, glm::vec2(0.f));
  EXPECT_FALSE(ScreenShake::Instance->IsShaking());
}

// What the board, the volley and the run announce reaches the sound desk and the pops: gameplay
// calls neither, so a listener the scene lacks would leave play silent and still.
TEST_F(Juice, TheBoardsEventsPlayTheirSoundsAndPops) {
  ASSERT_NO_FATAL_FAILURE(PlayFromMenu());
  SFX_Handler& desk = *SFX_Handler::Instance;
  ASSERT_TRUE(desk.IsAudioEnabled());
  // Counts the active pops in the scene. Earlier ones may still be playing, so cases compare
  // before and after instead of expecting zero.
  auto popsPlaying = [this] {
    int n = 0;
    for (const auto& o : engine().scenes().active()->objects())
      if (o->GetComponent<PopParticle>() && o->activeSelf()) ++n;
    return n;
  };
  const glm::vec3 at{0.f, 1.f, 0.f};
  struct Case {
    const char* event;
    std::function<void()> raise;
    bool queuesASound;
    bool pops;
  };
  // Each row also says what must not happen: a popped square makes no sound here, and a checkpoint
  // no pop. For a lost run the state passed along decides: GAMEPLAY queues a sound, GAMEOVER
  // doesn't.
  const Case cases[] = {
      {"checkpoint", [&] { Builder().onCheckpoint.Raise(3); }, true, false},
      {"mine", [&] { Builder().onAbilityTaken.Raise(AbilityType::DEATH); }, true, false},
      {"star collected", [&] { Builder().onStarCollected.Raise(); }, true, false},
      {"run lost", [&] { Handler().onRunLost.Raise(State::GAMEPLAY); }, true, false},
      {"run lost again", [&] { Handler().onRunLost.Raise(State::GAMEOVER); }, false, false},
      {"square popped", [&] { Builder().onSquarePopped.Raise(at, SQUARE_TYPE::BONUS); }, false, true},
      {"brick broken", [&] { Builder().onBrickBroken.Raise(at, Color::White(), Color::White(), 4); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // Emptied for each case, or a clip left by the one before would pass for this one's.
    desk.AudioClipQueue.clear();
    const int before = popsPlaying();
    // No frame runs between this and the checks, so the listeners have to act within the call, and
    // no older pop can end in between and spoil the count.
    c.raise();
    EXPECT_EQ(!desk.AudioClipQueue.empty(), c.queuesASound);
    EXPECT_EQ(popsPlaying() > before, c.pops);
  }
}

}  // namespace
}  // namespace zuno::test
