/*
 * Checks that drawing, selecting, locking and sharing skins keep three things in agreement: the
 * stored preferences, the widgets of the store and the machine, and the skin the figures wear.
 * Each test seeds the preferences while the game boots, walks from the main menu to the store and,
 * where needed, on to the machine, then presses buttons by id or calls a handler directly. A draw
 * is stored at once but shown over many frames, so tests wait for the reveal before they look for
 * the popup. Handlers are reached through static instances that the helpers dereference unchecked,
 * so a boot has to come first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "engine/Log.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPopup.h"
#include "game/core/GameConstants.h"
#include "game/localization/LocalizationManager.h"
#include "game/mascot/GachaponHandler.h"
#include "game/mascot/NewSkinPopupHandler.h"
#include "game/mascot/ScreenshotHandler.h"
#include "game/mascot/SkinProduct.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/mascot/SpineHandler.h"
#include "game/mascot/ZunoHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/screens/UiEvents.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsHandler.h"
#include "game/services/Services.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

namespace ui = app::ui;

// The skin store, the capsule machine and the new-skin popup, reached and pressed by id in the
// real game scene.
class SkinStore : public ScreensTest {
 protected:
  // Looked up on every call, not cached: some tests boot a second time and must then read the
  // handler of the current scene.
  SkinStoreHandler& Store() { return *SkinStoreHandler::Instance; }
  GachaponHandler& Gacha() { return *GachaponHandler::Instance; }
  // The bounds check of at() also catches a negative index, which the cast turns into a huge one.
  SkinProduct& Item(int i) { return *Store().skinProducts.at(static_cast<size_t>(i)); }
  static std::string SkinOf(SpineHandler* spine) {
    return spine && spine->skeleton && spine->skeleton->skin() ? spine->skeleton->skin()->name() : "<none>";
  }
  // Reads only the label's own flag, not its parents'. A null label counts as not shown.
  static bool Shows(const UILabel* label) { return label && label->gameObject().activeSelf(); }
  // The raw stored text, for checking the format itself: one entry per skin, joined by %. It is
  // empty when nothing has been stored.
  static std::string Stored() { return PlayerPrefs::GetString(PlayerPrefsManager::SKIN_ARRAY_SAVE_KEY, ""); }

  // A launch of what `seed` stores, then the store from the main menu.
  void OpenStore(
      const std::function<void()>& seed = [] {}, bool returning = true) {
    // The seed runs last, so what it stores wins over the two defaults before it. The wrapper is
    // needed because a fatal assertion returns only from the function it is in; without it the
    // test would carry on in a scene that never came up.
    ASSERT_NO_FATAL_FAILURE(BootWith([&] {
      // With Returning() the machine asks its normal price of 200 stars. Tests that pass false
      // skip it and meet the free first draw instead.
      if (returning) Returning();
      DataSerializer::Save(std::string(TutorialHandler::FirstLaunchKey), true);
      seed();
    }));
    ASSERT_TRUE(ReachView(ui::kMenu));
    ASSERT_TRUE(Tap(ui::kMenuSkins));
    ASSERT_TRUE(ReachView(ui::kSkins));
  }
  void OpenMachine(
      const std::function<void()>& seed = [] {}, bool returning = true) {
    // Goes through the store, since the machine is opened by a button there. The same seed and
    // flag apply.
    ASSERT_NO_FATAL_FAILURE(OpenStore(seed, returning));
    ASSERT_TRUE(Tap(ui::kSkinsGachapon));
    ASSERT_TRUE(ReachView(ui::kGachapon));
  }
  // A draw opens the capsule first; the popup comes once it is open.
  void AwaitReveal() {
    // Polls instead of waiting a fixed time, because the reveal is shorter with reduced motion.
    // The longest one is expected to end before 1.4 s, so 3 s leaves room.
    ASSERT_TRUE(RunUntil([&] { return !Gacha().IsRevealing(); }, 3.f));
    Frames(1);
  }
  // True means that the button took the press, not that a skin was bought: with too few stars the
  // press is taken and nothing follows.
  bool Draw() {
    if (!Tap(ui::kGachaponDraw)) return false;
    AwaitReveal();
    return true;
  }
  // Null when no popup is open or when another one is on top, so it also serves as the question
  // whether the popup has come yet.
  NewSkinPopupHandler* ShownPopup() {
    UIPopup* top = Flow().TopPopup();
    if (!top || top->id != uiflow::kNewSkinPopup) return nullptr;
    return top->gameObject().GetComponentInChildren<NewSkinPopupHandler>(true);
  }
  // Waits for the popup to be fully shown before it presses close, then until no popup is left at
  // all. A second popup beneath this one would make the last wait time out.
  void ClosePopup() {
    ASSERT_TRUE(RunUntil([&] { return Flow().TopPopup() && Flow().TopPopup()->state() == UIView::State::Shown; }, 2.f));
    ASSERT_TRUE(Tap(ui::kNewSkinClose));
    ASSERT_TRUE(RunUntil([&] { return Flow().TopPopup() == nullptr; }, 2.f));
  }
  // Adds up the 0 and 1 entries of the preferences, so 1, 0, 1 gives 2. This is independent of the
  // store's own unlockedSkins, and tests compare both to see that the two counts stay in step.
  int Owned() {
    int n = 0;
    for (int v : PlayerPrefsManager::GetUnlockedSkins()) n += v;
    return n;
  }
};

TEST_F(SkinStore, AFreshInstallOwnsAndWearsSkinZeroOnlyAndReadsOneOfTwenty) {
  ASSERT_NO_FATAL_FAILURE(OpenStore([] {}, false));
  EXPECT_EQ(LabelText(Store().lbl_unlockedSkins), "1/20");
  EXPECT_EQ(Store().skinProducts.size(), static_cast<size_t>(GameConstants::SkinCount));
  EXPECT_TRUE(Item(0).IsSelectedShown());
  EXPECT_TRUE(Shows(Item(0).lbl_selected));
  EXPECT_FALSE(Shows(Item(0).lbl_select));
  EXPECT_EQ(LabelText(Item(0).lbl_selected), "Selected");
  // The selected item keeps its button on screen as a caption, but it takes no press: choosing the
  // same skin again is an error in the handler.
  EXPECT_FALSE(Item(0).selectButton->interactable);
  EXPECT_EQ(SkinOf(Item(0).spineHandler), "default");
  // The stored default holds 18 entries: 18 and 19 are locked like the rest.
  for (int i : {1, 17, 18, 19}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(Item(i).IsUnlockedShown());
    EXPECT_TRUE(Item(i).img_locked->gameObject().activeSelf());
    EXPECT_FALSE(Item(i).selectButtonGO->activeSelf());
    EXPECT_EQ(SkinOf(Item(i).spineHandler), kZunoLockedSkin);
  }
  EXPECT_FALSE(Tap(std::string(ui::kSkinSelectPrefix) + "3")) << "a locked item offers no button";
}

// Twenty locked items are twenty hints: each silhouette sits in a ring of its skin's colour, and
// the figures idle out of step (twenty blinks at once look mechanical). Every skin's name has
// its text in the language files.
TEST_F(SkinStore, LockedItemsHintAtTheirColourAndTheFiguresBlinkOutOfStep) {
  // With skin zero owned from the start, this leaves exactly items 0 and 5 without a visible hint.
  ASSERT_NO_FATAL_FAILURE(OpenStore([] { PlayerPrefsManager::UnlockSkinByIndex(5); }));
  std::set<uint32_t> colours;
  std::set<int> phases;
  const auto keys = LocalizationManager::AllKeys();
  for (int i = 0; i < GameConstants::SkinCount; ++i) {
    SCOPED_TRACE(i);
    SkinProduct& item = Item(i);
    ASSERT_NE(item.img_lockedHint, nullptr);
    const bool locked = i != 0 && i != 5;
    EXPECT_EQ(item.img_lockedHint->gameObject().activeSelf(), locked);
    const Color c = item.img_lockedHint->color();
    // Packs the colour into one number so that a set can count distinct ones: (1, 0.5, 0) becomes
    // 255, 127 and 0, or 0xFF7F00. Unlocked items are counted too, since their hidden rings still
    // have a colour.
    colours.insert(static_cast<uint32_t>(c.r * 255) << 16 | static_cast<uint32_t>(c.g * 255) << 8 |
                   static_cast<uint32_t>(c.b * 255));
    const std::string key = SkinTextKey(kZunoSkinNames[static_cast<size_t>(i)]);
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key << " has no text";
    ASSERT_NE(item.spineHandler->spineAnimationState, nullptr);
    // Folds the idle time into 0 to 2.4 s and rounds it to tenths: 5.0 s leaves 0.2 s and falls in
    // bucket 2. A figure without a track adds nothing, which makes the count below harder to
    // reach.
    if (const TrackEntry* idle = item.spineHandler->spineAnimationState->GetCurrent(0))
      phases.insert(static_cast<int>(std::lround(std::fmod(idle->trackTime, 2.4f) * 10.f)));
  }
  EXPECT_GE(colours.size(), 18u) << "the rings tell the skins apart";
  EXPECT_GE(phases.size(), 15u) << "the figures are out of step";
}

// Unlocking has to be idempotent: the second call for skin 5 may change neither the running count
// nor the label, which both include skin zero and so read 2.
TEST_F(SkinStore, UnlockingTwiceCountsOnceAndStoresTwentyEntries) {
  ASSERT_NO_FATAL_FAILURE(OpenStore());
  Store().UnlockSkinByIndex(5);
  Store().UnlockSkinByIndex(5);
  EXPECT_EQ(Store().unlockedSkins, 2);
  EXPECT_EQ(LabelText(Store().lbl_unlockedSkins), "2/20");
  // The ones stand at positions 0 and 5. The list is written out to the full twenty entries even
  // though the default it started from is shorter.
  EXPECT_EQ(Stored(), "1%0%0%0%0%1%0%0%0%0%0%0%0%0%0%0%0%0%0%0");
  EXPECT_TRUE(Item(5).IsUnlockedShown());
  // Unlocking does not select: the item offers its Select caption and skin zero stays the chosen
  // one.
  EXPECT_FALSE(Item(5).IsSelectedShown());
  EXPECT_TRUE(Shows(Item(5).lbl_select));
  EXPECT_EQ(SkinOf(Item(5).spineHandler), "spots_blue");
  // An item with an accessory shows the combined skin.
  Store().UnlockSkinByIndex(19);
  EXPECT_EQ(SkinOf(Item(19).spineHandler), "skinWithAccessories");
  Store().UnlockSkinByIndex(25);  // not a skin: nothing
  EXPECT_EQ(Store().unlockedSkins, 3);
}

TEST_F(SkinStore, SelectingFiveFromTwoSwapsTheButtonsStoresItAndDressesTheMascot) {
  // Both skins are unlocked before 2 is selected, so the launch finds a selection that the player
  // owns.
  ASSERT_NO_FATAL_FAILURE(OpenStore([] {
    PlayerPrefsManager::UnlockSkinByIndex(2);
    PlayerPrefsManager::UnlockSkinByIndex(5);
    PlayerPrefsManager::SetSelectedSkin(2);
  }));
  ASSERT_TRUE(Item(2).IsSelectedShown());
  // The mascot is already dressed from the stored selection, before anything in the store is
  // pressed.
  EXPECT_EQ(ZunoHandler::Instance->spineHandler->skeleton->skin()->name(), "pink");
  ASSERT_TRUE(Tap(std::string(ui::kSkinSelectPrefix) + "5"));
  EXPECT_FALSE(Item(2).IsSelectedShown());
  EXPECT_TRUE(Shows(Item(2).lbl_select));
  EXPECT_FALSE(Shows(Item(2).lbl_selected));
  EXPECT_EQ(Item(2).img_button->activeSprite(), Item(2).spr_select);
  EXPECT_TRUE(Item(2).selectButton->interactable);
  EXPECT_TRUE(Shows(Item(5).lbl_selected));
  EXPECT_EQ(Item(5).img_button->activeSprite(), Item(5).spr_selected);
  EXPECT_FALSE(Item(5).selectButton->interactable);
  EXPECT_EQ(PlayerPrefs::GetInt(PlayerPrefsManager::SELECTED_SKIN_KEY, -1), 5);
  EXPECT_EQ(ZunoHandler::Instance->spineHandler->skeleton->skin()->name(), "spots_blue");
  // Back on the main menu, its Skins button wears it too.
  ASSERT_TRUE(Tap(ui::kSkinsBack));
  ASSERT_TRUE(ReachView(ui::kMenu));
  EXPECT_EQ(SkinOf(ButtonById(ui::kMenuSkins).gameObject().GetComponentInChildren<SpineHandler>()), "spots_blue");

  // The capture has to exist before the call that logs. Skin 5 is worn already and its button
  // takes no press, so the handler is called directly; it reports an error and leaves the stored
  // choice alone.
  LogCapture log;
  Store().OnNewSkinSelected(5);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Error selecting skin with index 5"));
  EXPECT_EQ(PlayerPrefs::GetInt(PlayerPrefsManager::SELECTED_SKIN_KEY, -1), 5);
}

TEST_F(SkinStore, LockingSparesSkinZeroAndNeverCountsBelowOne) {
  ASSERT_NO_FATAL_FAILURE(OpenStore([] {
    PlayerPrefsManager::UnlockSkinByIndex(4);
    PlayerPrefsManager::UnlockSkinByIndex(9);
    PlayerPrefsManager::SetSelectedSkin(9);
  }));
  ASSERT_EQ(Store().unlockedSkins, 3);
  // Three calls that must change nothing: skin zero can't be locked, -1 is no skin, and 7 isn't
  // owned. The count stays at 3 for skins 0, 4 and 9.
  Store().LockSkinByIndex(0);
  Store().LockSkinByIndex(-1);
  Store().LockSkinByIndex(7);  // locked already
  EXPECT_EQ(Store().unlockedSkins, 3);
  Store().LockAllSkins();
  EXPECT_EQ(Store().unlockedSkins, 1);
  EXPECT_EQ(LabelText(Store().lbl_unlockedSkins), "1/20");
  EXPECT_EQ(Stored(), "1%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0%0");
  EXPECT_FALSE(Item(9).IsUnlockedShown());
  // The selection and the mascot's look stay as they were.
  EXPECT_EQ(Store().selectedSkin, 9);
  EXPECT_EQ(ZunoHandler::Instance->spineHandler->skeleton->skin()->name(), "hearts_pink");
}

TEST_F(SkinStore, TheCaptionsFollowTheLanguage) {
  ASSERT_NO_FATAL_FAILURE(OpenStore([] { PlayerPrefsManager::UnlockSkinByIndex(3); }));
  ASSERT_EQ(LabelText(Item(3).lbl_select), "Select");
  LocalizationManager::Instance->NextLanguage();  // to Spanish
  // Compared with the language table, not with a fixed Spanish word, so a reworded translation
  // doesn't break the test. The check after it is needed as well: if the language had not changed,
  // both sides would still read "Select".
  EXPECT_EQ(LabelText(Item(3).lbl_select), LocalizationManager::Instance->GetText("SKINS_SELECT"));
  EXPECT_NE(LabelText(Item(3).lbl_select), "Select");
  EXPECT_EQ(LabelText(Item(0).lbl_selected), LocalizationManager::Instance->GetText("SKINS_SELECTED"));
}

TEST_F(SkinStore, TheFirstDrawIsFreeAlwaysGivesSkinTwoAndOpensThePopup) {
  // Fifty stars are too few for the normal price, so a draw that succeeds and leaves all fifty was
  // really free.
  ASSERT_NO_FATAL_FAILURE(OpenMachine([] { PlayerPrefsManager::SetPlayerStarStock(50); }, false));
  EXPECT_EQ(LabelText(Gacha().lbl_price), "Free");
  ASSERT_TRUE(Draw());
  EXPECT_EQ(Gacha().GetLastUnlockedSkin(), 2);
  // Storing this flag is what uses up the free draw; the price label has moved on to 200 by the
  // time the popup is open.
  EXPECT_TRUE(TutorialHandler::HasSeenTutorial(TutorialHandler::FirstSkinKey));
  EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), 50);
  EXPECT_EQ(Owned(), 2);
  EXPECT_EQ(Store().unlockedSkins, 2);
  NewSkinPopupHandler* popup = ShownPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(LabelText(popup->lblSkinName), "You got Pink!");
  EXPECT_EQ(SkinOf(popup->spineHandler), "pink");
  EXPECT_EQ(LabelText(Gacha().lbl_price), "200 <sprite=15>");
  ASSERT_NO_FATAL_FAILURE(ClosePopup());
}

// The first draw gives skin 2 even to a player who has it. The count is 2 before and after, but
// the popup still has to come with the right figure.
TEST_F(SkinStore, AFirstDrawWithSkinTwoOwnedUnlocksNothingButShowsIt) {
  ASSERT_NO_FATAL_FAILURE(OpenMachine([] { PlayerPrefsManager::UnlockSkinByIndex(2); }, false));
  ASSERT_TRUE(Draw());
  EXPECT_EQ(Owned(), 2);
  EXPECT_EQ(Store().unlockedSkins, 2);
  ASSERT_NE(ShownPopup(), nullptr);
  EXPECT_EQ(SkinOf(ShownPopup()->spineHandler), "pink");
}

TEST_F(SkinStore, OneStarShortThePressDoesNothingAndThePriceLooksOutOfReach) {
  ASSERT_NO_FATAL_FAILURE(OpenMachine([] { PlayerPrefsManager::SetPlayerStarStock(199); }));
  Frames(1);
  EXPECT_EQ(Gacha().img_button->color(), Gacha().unaffordableColor);
  EXPECT_EQ(LabelText(Gacha().lbl_price), "200 <sprite=15>");
  EXPECT_TRUE(Tap(ui::kGachaponDraw)) << "the button still takes the press";
  EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), 199);
  EXPECT_EQ(Owned(), 1);
  // The value before any draw in this scene, so the press never got as far as choosing a skin.
  EXPECT_EQ(Gacha().GetLastUnlockedSkin(), -1);
  EXPECT_EQ(Flow().TopPopup(), nullptr);

  PlayerPrefsManager::IncreasePlayerStarStock(1);  // a star earned: the button follows
  // No frame runs between the added star and this check, so the colour has to follow the change of
  // stock itself and not a later update.
  EXPECT_EQ(Gacha().img_button->color(), Gacha().affordableColor);
  ASSERT_TRUE(Draw());
  EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), 0);
  EXPECT_EQ(LabelText(Gui().lbl_starsGachapon), "0 <sprite=15>");
  EXPECT_EQ(Owned(), 2);
  // Which skin comes out isn't fixed after the first draw, so only the range is checked. Zero is
  // excluded because it is owned already.
  const int won = Gacha().GetLastUnlockedSkin();
  EXPECT_GE(won, 1);
  EXPECT_LT(won, GameConstants::SkinCount);
  EXPECT_TRUE(Item(won).IsUnlockedShown());
  EXPECT_NE(ShownPopup(), nullptr);
}

// Each draw reads the stored skins afresh, so none repeats; the draw of the last locked skin
// stops the machine, whose bubble stays until the view is built again.
TEST_F(SkinStore, DrawsNeverRepeatAndTheLastLockedSkinStopsTheMachine) {
  // 19 draws at 200 stars plus 5 make 3805. The 5 left at the end show that each draw cost exactly
  // its price, the last one included.
  ASSERT_NO_FATAL_FAILURE(
      OpenMachine([] { PlayerPrefsManager::SetPlayerStarStock(GameConstants::GachaponPrice * 19 + 5); }));
  std::set<int> won;
  for (int draw = 0; draw < 19; ++draw) {
    SCOPED_TRACE(draw);
    EXPECT_TRUE(Gacha().btn_gachapon->IsInteractable());
    ASSERT_TRUE(Draw());
    // The insert reports false for a skin that was already won, so a repeat fails at the very draw
    // that caused it.
    EXPECT_TRUE(won.insert(Gacha().GetLastUnlockedSkin()).second) << "skin " << Gacha().GetLastUnlockedSkin();
    ASSERT_NO_FATAL_FAILURE(ClosePopup());
  }
  EXPECT_EQ(won.size(), 19u);
  EXPECT_EQ(won.count(0), 0u);
  EXPECT_EQ(Owned(), 20);
  EXPECT_EQ(LabelText(Store().lbl_unlockedSkins), "20/20");
  EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), 5);
  EXPECT_FALSE(Gacha().btn_gachapon->interactable);
  EXPECT_TRUE(Gacha().Exhausted());
  EXPECT_EQ(LabelText(Gacha().lbl_price), "Collection complete!") << "the machine says why it stopped";
  EXPECT_TRUE(Gacha().bubbleTransform->gameObject().activeSelf());
  EXPECT_FALSE(Tap(ui::kGachaponDraw));

  // A boot without a seed keeps what the draws stored. The machine has to work out from the stored
  // skins alone that nothing is left, with no draw to tell it, and already while the main menu is
  // showing.
  ASSERT_NO_FATAL_FAILURE(Boot());
  ASSERT_TRUE(ReachView(ui::kMenu));
  EXPECT_FALSE(Gacha().btn_gachapon->interactable);
  EXPECT_EQ(LabelText(Gacha().lbl_price), "Collection complete!");
  EXPECT_FALSE(Gacha().bubbleTransform->gameObject().activeSelf());
  EXPECT_FALSE(Gacha().shadowTransform->gameObject().activeSelf());
}

// The bubble floats up and back in 3 s halves while its shadow narrows to half and widens
// again; a draw pops it and floats it afresh from where it rests.
TEST_F(SkinStore, TheBubbleFloatsOverItsShadowAndPopsOnADraw) {
  // Not a returning player, so the press further down is the free draw and no stars are needed.
  ASSERT_NO_FATAL_FAILURE(OpenMachine([] {}, false));
  Transform& bubble = *Gacha().bubbleTransform;
  Transform& shadow = *Gacha().shadowTransform;
  // Steps frame by frame and keeps the extremes: 6.5 s are 390 frames, a little more than one full
  // rise and fall of 6 s. All three results are reset on entry, so a second call doesn't inherit
  // from the first.
  auto sample = [&](float seconds, float& low, float& high, float& narrowest) {
    low = 1e9f, high = -1e9f, narrowest = 9.f;
    for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) {
      Frames(1);
      low = std::min(low, bubble.localPosition().y);
      high = std::max(high, bubble.localPosition().y);
      narrowest = std::min(narrowest, shadow.localScale().x);
    }
  };
  float low, high, narrowest;
  sample(6.5f, low, high, narrowest);
  EXPECT_NEAR(high - low, Gacha().floatHeight, 0.5f);
  EXPECT_NEAR(narrowest, 0.5f, 0.02f);
  const float rest = high;  // canvas y grows downwards: the resting place is the lowest point
  ASSERT_TRUE(Tap(ui::kGachaponDraw));
  Seconds(0.3f);
  EXPECT_GT(std::abs(bubble.localScale().x - 1.f), 0.05f) << "the pop";
  // The press was not followed by a wait for the reveal, so the first wait in here covers the rest
  // of the capsule's opening too.
  ASSERT_NO_FATAL_FAILURE(ClosePopup());
  Seconds(1.f);
  EXPECT_NEAR(bubble.localScale().x, 1.f, 1e-3f);
  sample(6.5f, low, high, narrowest);
  EXPECT_NEAR(high, rest, 0.5f) << "the new float starts from the resting place";
  EXPECT_NEAR(high - low, Gacha().floatHeight, 0.5f);
}

// A draw is stored at the press; the capsule then wobbles, opens and lets the skin out, and only
// then does the popup come. Presses meanwhile buy nothing, and Reduce motion opens it without
// moving it, sooner.
TEST_F(SkinStore, TheCapsuleOpensForAboutASecondBeforeThePopupAndQuickPressesBuyOneDraw) {
  // Each pass boots anew. The switch for reduced motion flips the stored value instead of setting
  // it, so the second pass relies on starting with it off.
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduce motion" : "full motion");
    ASSERT_NO_FATAL_FAILURE(OpenMachine([&] {
      PlayerPrefsManager::SetPlayerStarStock(GameConstants::GachaponPrice * 3);
      if (reduced) PlayerPrefsManager::ToggleReduceMotion();
    }));
    ASSERT_TRUE(Tap(ui::kGachaponDraw));
    // Kept so that the end of the pass can check that neither the extra presses nor the reveal
    // replaced the skin.
    const int won = Gacha().GetLastUnlockedSkin();
    EXPECT_EQ(Owned(), 2) << "the skin is the player's at the press";
    EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), GameConstants::GachaponPrice * 2);
    // Two more quick presses while it opens: nothing more is bought, and the way back waits.
    Tap(ui::kGachaponDraw);
    // The results of the quick presses are ignored on purpose: what counts is that stars and draws
    // stay as they were, not whether the button took them.
    Tap(ui::kGachaponDraw);
    EXPECT_FALSE(Tap(ui::kGachaponBack));
    EXPECT_EQ(PlayerPrefsManager::GetPlayerStarStock(), GameConstants::GachaponPrice * 2);
    EXPECT_EQ(Gacha().Draws(), 1);
    Transform& dome = *Gacha().capsuleTop;
    const float domeRest = dome.localPosition().y;
    float turned = 0.f, lifted = 0.f, figureShown = -1.f, popupAt = -1.f;
    // Times are in seconds at 60 frames each. The loop gives up after frame 119, just under 2 s;
    // popupAt is then still -1 and the lower bounds below fail.
    for (int frame = 4; frame < 120 && popupAt < 0.f; ++frame) {
      Frames(1);
      const float t = static_cast<float>(frame) / 60.f;
      turned = std::max(turned, std::abs(Gacha().bubbleTransform->localEulerZ()));
      // Canvas y grows downwards, so a rising dome has a smaller y and the lift comes out
      // positive: from 100 to 50 is a lift of 50.
      lifted = std::max(lifted, domeRest - dome.localPosition().y);
      // Records only the first frame in which the figure is visible and at full size. It is read
      // before the popup in the same frame, so both times may be equal, which the check after the
      // loop allows.
      if (figureShown < 0.f && Gacha().revealFigure->gameObject().activeInHierarchy() &&
          Gacha().revealFigure->localScale().x >= 1.f)
        figureShown = t;
      if (ShownPopup()) popupAt = t;
    }
    if (reduced) {
      EXPECT_EQ(turned, 0.f) << "no wobble";
      EXPECT_EQ(lifted, 0.f) << "no lift";
      EXPECT_GT(popupAt, 0.35f);
      EXPECT_LT(popupAt, 0.8f);
    } else {
      EXPECT_GT(turned, 5.f) << "it wobbles";
      EXPECT_GT(lifted, 40.f) << "its dome lifts off";
      EXPECT_GT(popupAt, 0.9f) << "about a second, not within 0.35 s";
      EXPECT_LT(popupAt, 1.4f);
    }
    EXPECT_GT(figureShown, 0.f) << "the skin comes out before the popup";
    EXPECT_LE(figureShown, popupAt);
    ASSERT_NE(ShownPopup(), nullptr);
    EXPECT_EQ(SkinOf(Gacha().revealSpine), SkinOf(ShownPopup()->spineHandler)) << "the skin won comes out";
    EXPECT_EQ(Gacha().GetLastUnlockedSkin(), won);
    ASSERT_NO_FATAL_FAILURE(ClosePopup());
    Frames(2);
    EXPECT_FALSE(Gacha().revealFigure->gameObject().activeSelf()) << "closed again for the next draw";
    EXPECT_NEAR(dome.localPosition().y, domeRest, 1e-3f);
    EXPECT_TRUE(Tap(ui::kGachaponBack));
  }
}

TEST_F(SkinStore, ThePopupOfAnAccessorySkinShowsItCombined) {
  ASSERT_NO_FATAL_FAILURE(OpenMachine());
  // Asks for the unlock directly, because a press would leave the skin to the draw. The reveal
  // runs all the same and has to be awaited.
  Gacha().UnlockSkin(PlayerPrefsManager::GetLockedSkins(), 18);
  ASSERT_NO_FATAL_FAILURE(AwaitReveal());
  NewSkinPopupHandler* popup = ShownPopup();
  ASSERT_NE(popup, nullptr);
  Frames(1);
  EXPECT_EQ(SkinOf(popup->spineHandler), "skinWithAccessories");
  // The combined skin has the same name for every accessory skin, so only this text tells which
  // one was won.
  EXPECT_EQ(LabelText(popup->lblSkinName), "You got Robot!");
}

TEST_F(SkinStore, SharingSendsTheEventAndSavesAPictureWithAToast) {
  // The first draw always gives skin 2, which is why the event below can be expected to say
  // "pink".
  ASSERT_NO_FATAL_FAILURE(OpenMachine([] {}, false));
  ASSERT_TRUE(Tap(ui::kGachaponDraw));
  ASSERT_TRUE(RunUntil([&] { return Flow().TopPopup() && Flow().TopPopup()->state() == UIView::State::Shown; }, 2.f));
  // As the loading scene leaves it behind.
  engine().scenes().active()->CreateObject("AnalyticsHandler").AddComponent<AnalyticsHandler>();
  Frames(1);
  ScreenshotHandler& shot = *ScreenshotHandler::Instance;
  // Redirected before the first share, so the pictures land in the test's own directory.
  shot.folder = DataDir() / "Pictures";
  auto* analytics = dynamic_cast<FakeAnalytics*>(&Services::Current()->analytics());
  ASSERT_NE(analytics, nullptr);
  // Drops whatever was recorded earlier, so the exact count after the press covers the share
  // alone.
  analytics->Clear();
  ASSERT_TRUE(Tap(ui::kNewSkinShare));
  ASSERT_EQ(analytics->events().size(), 1u);
  EXPECT_EQ(analytics->events()[0].name, "skin_shared");
  ASSERT_EQ(analytics->events()[0].parameters.size(), 1u);
  EXPECT_EQ(analytics->events()[0].parameters[0].first, "skin");
  EXPECT_EQ(std::get<std::string>(analytics->events()[0].parameters[0].second), "pink");
  // The event is sent within the press, but the picture is only looked for a frame later.
  Frames(1);
  ASSERT_FALSE(shot.lastSaved().empty());
  EXPECT_EQ(shot.lastSaved().parent_path(), DataDir() / "Pictures");
  EXPECT_GT(std::filesystem::file_size(shot.lastSaved()), 1000u);
  EXPECT_TRUE(shot.lbl_toast->gameObject().activeSelf());
  EXPECT_NE(LabelText(shot.lbl_toast).find(shot.lastSaved().string()), std::string::npos);
  // A second picture does not overwrite the first.
  const auto first = shot.lastSaved();
  ASSERT_TRUE(Tap(ui::kNewSkinShare));
  Frames(1);
  EXPECT_NE(shot.lastSaved(), first);
  EXPECT_TRUE(std::filesystem::exists(first));
  Seconds(3.f);
  EXPECT_FALSE(shot.lbl_toast->gameObject().activeSelf());
}

}  // namespace
}  // namespace zuno::test
