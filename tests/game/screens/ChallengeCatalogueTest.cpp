/*
 * Boots the game with chosen stored progress, walks from the menu to the challenge catalogue and
 * checks what it shows and stores. The same progress is looked at in three places: the loader's
 * entries in memory (Flags), the list in the save file (Stored) and the buttons on screen
 * (ButtonsShown), and a change has to reach all of them. Seeds go in during the boot, because the
 * loader reads, extends or repairs the stored list as the catalogue starts. Several tests boot
 * once per case, so the helpers look up the loader and the buttons afresh on each call instead of
 * keeping them.
 */
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollView.h"
#include "game/save/DataSerializer.h"
#include "game/screens/ChallengeButton.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/ChallengeSection.h"
#include "game/services/AdsHandler.h"
#include "game/services/Services.h"
#include "tests/support/ScreensFixture.h"

namespace zuno::test {
namespace {

// The challenge catalogue of the game scene: its stored progress and its buttons.
class ChallengeCatalogueTest : public ScreensTest {
 protected:
  ChallengeLoader& Loader() { return *ChallengeLoader::Instance; }
  // The catalogue as a returning player sees it, after `seed` stored what the install holds.
  void OpenCatalogue(const std::function<void()>& seed = [] {}) {
    // A fatal assertion only leaves the function it stands in, so this wrapper, and the same one
    // around each call of OpenCatalogue, is what stops a test whose boot failed. The seed runs
    // after Returning, so it can override what that stored.
    ASSERT_NO_FATAL_FAILURE(BootWith([&] {
      Returning();
      seed();
    }));
    // The advert handler follows the advertising service, as the game state machine has it do.
    AdsHandler::Init();
    // Each tap waits for its view to be reached first, since the button belongs to that view.
    ASSERT_TRUE(ReachView(app::ui::kMenu));
    ASSERT_TRUE(Tap(app::ui::kMenuChallenges));
    ASSERT_TRUE(ReachView(app::ui::kChallenges));
  }
  // Challenges are numbered from 1 here, as in the button ids, while the entries in the list are
  // indexed from 0.
  ChallengeButton& ButtonOf(int n) {
    return *ButtonById(std::string(app::ui::kChallengePrefix) + std::to_string(n)).GetComponent<ChallengeButton>();
  }
  // Reads the save data rather than the loader's memory. A missing list comes back empty, which
  // the size checks in the tests then catch.
  static std::vector<ChallengeEntry> Stored() {
    return DataSerializer::Load<std::vector<ChallengeEntry>>("ChallengeEntries")
        .value_or(std::vector<ChallengeEntry>{});
  }
  // What every button shows: number, lock and its sprite, score stars.
  std::string ButtonsShown() {
    // Joins all the buttons into one string so that two states of the catalogue can be compared at
    // once. On a fresh install the part for challenge 2 begins "2:Lu": no number, a visible lock,
    // the unlockable sprite.
    std::string s;
    for (int n = 1; n <= 120; ++n) {
      ChallengeButton& b = ButtonOf(n);
      s += std::to_string(n) + ":" + LabelText(b.lbl_index) + (b.lockContainer->activeSelf() ? "L" : "-") +
           (b.img_Lock->sprite == b.sprUnlockable ? "u" : "l") + (b.starsContainer->activeSelf() ? "S" : "-");
      // activeSelf gives a star's own switch even when its group is hidden, so a leftover star
      // inside a hidden group shows up in the comparison too.
      for (GameObject* star : b.activeStars) s += star->activeSelf() ? '*' : '.';
      s += b.button->IsInteractable() ? "i " : "- ";
    }
    return s;
  }
  // Locked, unlockable, unlocked or completed, as one letter per challenge from 1 on.
  std::string Flags(int upTo) {
    // A fresh install reads "UA-" for the first three. The count must not exceed the number of
    // entries, since they are indexed directly.
    std::string s;
    for (int i = 0; i < upTo; ++i) {
      const ChallengeEntry& e = Loader().Entries()[static_cast<size_t>(i)];
      // Completed hides the other two flags. B stands for an entry both unlocked and unlockable,
      // which does occur: an advert unlock marks the next challenge as unlockable even if that one
      // is open already.
      s += e.wasCompleted ? 'C' : e.isUnlocked ? (e.isUnlockable ? 'B' : 'U') : e.isUnlockable ? 'A' : '-';
    }
    return s;
  }
};

// The first challenge is open, the second can be unlocked with an advert and the remaining 118 are
// locked. The same state is checked in the stored list, on the buttons and in the menu's counter.
TEST_F(ChallengeCatalogueTest, AFreshInstallOpensTheFirstChallengeOnly) {
  ASSERT_NO_FATAL_FAILURE(OpenCatalogue());
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 120u) << "the list is written once the catalogue has started";
  for (int i = 0; i < 120; ++i) {
    // The fields are number, unlocked, unlockable and completed.
    EXPECT_EQ(stored[static_cast<size_t>(i)], (ChallengeEntry{i + 1, i == 0, i == 1, false})) << i + 1;
  }
  EXPECT_EQ(LabelText(Loader().lbl_completedChallenges), "0/120");
  EXPECT_EQ(LabelText(ButtonOf(1).lbl_index), "1");
  EXPECT_FALSE(ButtonOf(1).lockContainer->activeSelf());
  EXPECT_TRUE(ButtonOf(2).lockContainer->activeSelf());
  EXPECT_EQ(ButtonOf(2).img_Lock->sprite, ButtonOf(2).sprUnlockable);
  // A lock takes the place of the number, so the label is empty.
  EXPECT_EQ(LabelText(ButtonOf(2).lbl_index), "");
  for (int n : {3, 50, 120}) {
    EXPECT_EQ(ButtonOf(n).img_Lock->sprite, ButtonOf(n).sprLocked) << n;
    EXPECT_FALSE(ButtonOf(n).starsContainer->activeSelf()) << n;
  }
  // No advert can be shown: the unlockable one does not look pressable, nor do locked ones.
  EXPECT_TRUE(ButtonOf(1).button->IsInteractable());
  EXPECT_FALSE(ButtonOf(2).button->IsInteractable());
  EXPECT_FALSE(ButtonOf(3).button->IsInteractable());
  ASSERT_TRUE(Tap(app::ui::kChallengesBack));
  ASSERT_TRUE(ReachView(app::ui::kMenu));
  EXPECT_EQ(LabelText(Gui().lbl_mm_challenges), "0/120");
}

// Completing a challenge opens the next one and marks the one after it as unlockable. An advert
// opens the challenge itself and marks the next. Neither touches earlier entries: winning 2 first
// leaves 1 merely unlocked, hence "UCUA".
TEST_F(ChallengeCatalogueTest, WinsAndAdvertsUnlockInOrder) {
  const struct {
    const char* name;
    std::vector<int> won;
    std::vector<int> advertUnlocks;
    int first;  // the entries shown from here
    std::string flags;
    int completed;
  } cases[] = {
      {"winning 1", {1}, {}, 1, "CUA-", 1},
      {"winning 1 and 2", {1, 2}, {}, 1, "CCUA-", 2},
      {"winning 2 before 1 (a skip)", {2}, {}, 1, "UCUA", 1},
      {"winning 119", {119}, {}, 117, "--CU", 1},
      {"winning 120", {120}, {}, 118, "--C", 1},
      {"the advert on 5 while 6 is open", {}, {6, 5}, 4, "-UBA", 0},
      {"the advert on 2", {}, {2}, 1, "UUA-", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Scores for 1 and 119 are stored beforehand, so winning either of them has stars to draw and
    // the two button strings cover those as well.
    ASSERT_NO_FATAL_FAILURE(OpenCatalogue([] {
      DataSerializer::Save(ChallengeHandler::StarsKey(1), int32_t{2});
      DataSerializer::Save(ChallengeHandler::StarsKey(119), int32_t{3});
    }));
    for (int id : c.won) Loader().SetChallengeCompleted(id);
    for (int id : c.advertUnlocks) Loader().MakeChallengeUnlockableByID(id);
    // Only the changed challenges' buttons were set up again: they show what setting up the
    // whole catalogue shows.
    const std::string shownAfterChange = ButtonsShown();
    // Sets up every button again from the entries. If a change had left out a button it affects,
    // the string would now differ from the one taken before.
    Loader().RefreshCatalogue();
    EXPECT_EQ(ButtonsShown(), shownAfterChange);
    // Flags counts from challenge 1, so the part before first is cut off: for 117 and four letters
    // it reads 120 entries and drops 116.
    std::string shown = Flags(c.first - 1 + static_cast<int>(c.flags.size())).substr(static_cast<size_t>(c.first - 1));
    EXPECT_EQ(shown, c.flags);
    EXPECT_EQ(Loader().GetCompletedChallenges(), c.completed);
    EXPECT_EQ(LabelText(Loader().lbl_completedChallenges), std::to_string(c.completed) + "/120");
    EXPECT_EQ(Stored(), Loader().Entries()) << "every change is written at once";
  }
}

// The erase key of developer runs: C on the open catalogue wipes the save file and the catalogue
// shows a fresh install; in a player's run, or away from the catalogue, C does nothing.
TEST_F(ChallengeCatalogueTest, TheDeveloperEraseKeyActsOnlyInDeveloperRunsOnTheCatalogue) {
  const struct {
    const char* what;
    bool developer, onCatalogue, erased;
  } cases[] = {
      {"developer run on the catalogue", true, true, true},
      {"player's run on the catalogue", false, true, false},
      {"developer run on the menu", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // This key has nothing to do with challenges, so its loss shows that the whole save was wiped
    // and not just the list.
    ASSERT_NO_FATAL_FAILURE(OpenCatalogue([] { DataSerializer::Save<bool>("First Gachapon", true); }));
    // Progress that differs from a fresh install, "CUA" against "UA-", so that an erase can be
    // seen.
    Loader().SetChallengeCompleted(1);
    ASSERT_EQ(Flags(3), "CUA");
    if (!c.onCatalogue) {
      ASSERT_TRUE(Tap(app::ui::kChallengesBack));
      ASSERT_TRUE(ReachView(app::ui::kMenu));
    }
    Loader().developerShortcut = c.developer;
    // The key is held for one frame, so that an update can see the press, and then released for
    // another, so that it is not still down in the next case.
    Input::KeyDown(SDLK_c);
    Frames(1);
    Input::KeyUp(SDLK_c);
    Frames(1);
    EXPECT_EQ(DataSerializer::HasKey("First Gachapon"), !c.erased);
    EXPECT_EQ(Flags(3), c.erased ? "UA-" : "CUA");
    // After an erase the stored list exists again with fresh entries; it is not just missing, or
    // front() would have nothing to return.
    EXPECT_EQ(Stored().front().wasCompleted, !c.erased) << "the stored list too";
  }
}

TEST_F(ChallengeCatalogueTest, AStoredListIsExtendedOrKeptAsItIs) {
  std::vector<ChallengeEntry> shorter;
  // Ten open challenges, of which the first nine are won.
  for (int i = 0; i < 10; ++i) shorter.push_back({i + 1, true, false, i < 9});
  ASSERT_NO_FATAL_FAILURE(OpenCatalogue([&] { DataSerializer::Save("ChallengeEntries", shorter); }));
  ASSERT_EQ(Stored().size(), 120u);
  // Ten is open but not won, so 11 does not become unlockable: the added entries get no flags from
  // the ones before them.
  EXPECT_EQ(Flags(12), "CCCCCCCCCU--") << "positions added to a shorter list start locked";
  EXPECT_EQ(Stored()[11], (ChallengeEntry{12, false, false, false}));

  std::vector<ChallengeEntry> longer;
  // Ten entries more than the catalogue has buttons.
  for (int i = 0; i < 130; ++i) longer.push_back({i + 1, true, false, true});
  ASSERT_NO_FATAL_FAILURE(OpenCatalogue([&] { DataSerializer::Save("ChallengeEntries", longer); }));
  EXPECT_EQ(Stored(), longer);
  // The surplus is neither cut off nor left out of the count, so a completed total above 120 is
  // possible.
  EXPECT_EQ(Loader().GetCompletedChallenges(), 130) << "the list is used unchanged";
  EXPECT_EQ(LabelText(ButtonOf(120).lbl_index), "120");
}

TEST_F(ChallengeCatalogueTest, AStoredListOutOfOrderIsRepairedKeepingEveryValidEntry) {
  // Three challenges won, the fourth open: then one entry goes wrong.
  std::vector<ChallengeEntry> good;
  // Gives "CCCUA-" for the first six when nothing is wrong.
  for (int i = 0; i < 120; ++i) good.push_back({i + 1, i < 4, i == 4, i < 3});
  const struct {
    const char* what;
    std::function<void(std::vector<ChallengeEntry>&)> spoil;
    const char* flags;  // what is left of the first six
  } cases[] = {
      {"the first entry numbered 0", [](auto& l) { l[0].index = 0; }, "UCCUA-"},
      {"two entries swapped", [](auto& l) { std::swap(l[1], l[2]); }, "CCCUA-"},
      {"a number past the list", [](auto& l) { l[2].index = 500; }, "CC-UA-"},
      {"a number twice", [](auto& l) { l[5].index = 2; }, "CCCUA-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ChallengeEntry> list = good;
    c.spoil(list);
    // Opened before the boot, because the repair is made and reported while the catalogue starts.
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(OpenCatalogue([&] { DataSerializer::Save("ChallengeEntries", list); }));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Challenge list: ")) << "the repair is told";
    EXPECT_EQ(Flags(6), c.flags);
    ASSERT_EQ(Stored().size(), 120u);
    // After a repair the number of each entry is its position plus one.
    for (int i = 0; i < 120; ++i) EXPECT_EQ(Stored()[static_cast<size_t>(i)].index, i + 1);
    // The open challenges still open.
    EXPECT_TRUE(ButtonOf(1).button->IsInteractable());
    EXPECT_TRUE(ButtonOf(4).button->IsInteractable());
  }
}

TEST_F(ChallengeCatalogueTest, AButtonShowsTheBestScoreOfACompletedChallenge) {
  ASSERT_NO_FATAL_FAILURE(OpenCatalogue([] {
    std::vector<ChallengeEntry> list;
    for (int i = 0; i < 120; ++i) list.push_back({i + 1, i < 4, i == 4, i < 3});
    DataSerializer::Save("ChallengeEntries", list);
    DataSerializer::Save("Challenge_1_Stars", int32_t{2});
    DataSerializer::Save("Challenge_2_Stars", int32_t{3});
    DataSerializer::Save("Challenge_4_Stars", int32_t{3});  // not completed: not shown
  }));
  // Challenge 3 is won but has no stored score, so its group is shown with no star lit. Challenge
  // 4 has a score but is not won, so the group stays hidden.
  const struct {
    int n;
    bool group;
    int stars;
  } cases[] = {{1, true, 2}, {2, true, 3}, {3, true, 0}, {4, false, 0}};
  for (const auto& c : cases) {
    ChallengeButton& b = ButtonOf(c.n);
    EXPECT_EQ(b.starsContainer->activeSelf(), c.group) << c.n;
    if (!c.group) continue;
    int active = 0;
    for (GameObject* s : b.activeStars) active += s->activeSelf() ? 1 : 0;
    EXPECT_EQ(active, c.stars) << c.n;
  }
}

TEST_F(ChallengeCatalogueTest, LockedChallengesDoNothingAndTheAdvertUnlockNeedsAnAdvert) {
  ASSERT_NO_FATAL_FAILURE(OpenCatalogue());
  // The cast is to a reference, so it throws if the services hold some other kind of advertising,
  // instead of giving a null pointer.
  auto& ads = dynamic_cast<FakeAdvertising&>(Services::Current()->advertising());
  // Called directly, because neither button is interactable now: the handler itself has to refuse
  // a locked challenge, and an unlockable one while no advert is loaded.
  ButtonOf(3).GUI_OpenChallenge();
  ButtonOf(2).GUI_OpenChallenge();
  Frames(5);
  EXPECT_EQ(ViewId(), app::ui::kChallenges);
  EXPECT_EQ(CurrentState(), State::INIT);
  EXPECT_EQ(Flags(3), "UA-");
  EXPECT_EQ(ads.rewardedShown(), 0);

  // Whether an advert is available reaches the button on a later frame, hence the single frame
  // before it is checked.
  ads.SetRewardedLoaded(true);
  Frames(1);
  EXPECT_TRUE(ButtonOf(2).button->IsInteractable()) << "an advert can be shown now";
  ASSERT_TRUE(Tap(std::string(app::ui::kChallengePrefix) + "2"));
  EXPECT_EQ(ads.rewardedShown(), 1);
  EXPECT_EQ(ads.lastPlacement(), "UnlockChallenge");
  EXPECT_EQ(Flags(3), "UUA");
  // -1 means that no challenge is waiting for a reward; the request has to be cleared once it is
  // paid.
  EXPECT_EQ(ChallengeHandler::Instance->challengeToUnlockWithAds, -1);
  EXPECT_EQ(ViewId(), app::ui::kChallenges) << "an advert unlock opens nothing";

  // A reward for another button than the one that asked is dropped.
  ChallengeHandler::Instance->challengeToUnlockWithAds = 4;
  ButtonOf(3).OnUnlockRewarded();
  EXPECT_EQ(Flags(4), "UUA-");
}

// Checks the layout of each section's page in canvas coordinates, first against the arrow buttons
// and then scrolled to the end.
TEST_F(ChallengeCatalogueTest, EveryPageKeepsItsButtonsClearOfTheArrowsAndItsNumbersAtOneSize) {
  ASSERT_NO_FATAL_FAILURE(OpenCatalogue([] {
    std::vector<ChallengeEntry> list;
    // Everything is unlocked, because a locked button may show no number and there would be no
    // text to measure.
    for (int i = 1; i <= 120; ++i) list.push_back({i, true, false, false});
    DataSerializer::Save("ChallengeEntries", list);
  }));
  Seconds(1.f);
  const Rect2 previous = ButtonById(app::ui::kChallengesPrevious).GetComponent<RectTransform>()->canvasRect();
  const Rect2 next = ButtonById(app::ui::kChallengesNext).GetComponent<RectTransform>()->canvasRect();
  // The comparisons are strict, so rectangles that only share an edge do not count as overlapping.
  auto overlaps = [](const Rect2& a, const Rect2& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  // Half a unit is allowed on every side, so rounding in the layout does not fail the test.
  auto inside = [](const Rect2& a, const Rect2& in) {
    return a.min.x >= in.min.x - 0.5f && a.max.x <= in.max.x + 0.5f && a.min.y >= in.min.y - 0.5f &&
           a.max.y <= in.max.y + 0.5f;
  };
  for (ChallengeSection* section : Loader().challengeSections) {
    SCOPED_TRACE(section->ChallengeStart);
    UIScrollView& list = *section->sectionScrollRect;
    const Rect2 view = list.GetComponent<RectTransform>()->canvasRect();
    // The list stops above the arrows: nothing it scrolls can pass under them.
    EXPECT_FALSE(overlaps(view, previous));
    EXPECT_FALSE(overlaps(view, next));
    // Scrolled to its end, the last challenge shows whole inside the list.
    list.SetVerticalNormalizedPosition(0.f);
    Frames(2);
    const auto& buttons = section->challengeButtons;
    const Rect2 last = buttons.back()->GetComponent<RectTransform>()->canvasRect();
    EXPECT_TRUE(inside(last, view)) << "challenge " << section->ChallengeEnd;
    // A page that needs no scrolling fills most of its list.
    const Rect2 first = buttons.front()->GetComponent<RectTransform>()->canvasRect();
    // No scroll range means that the whole page fits. From the top of the first button to the
    // bottom of the last it then has to cover more than 0.6 of the list's height.
    if (list.scrollRange().y <= 0.f) {
      EXPECT_GT(last.max.y - first.min.y, 0.6f * (view.max.y - view.min.y));
    }
    // Every number is drawn at the page's one size, inside its button.
    for (ChallengeButton* b : buttons) {
      // The size is compared within one page only; another page may use a different one.
      EXPECT_EQ(b->lbl_index->fontSize, buttons.front()->lbl_index->fontSize) << b->challenge.index;
      EXPECT_LE(b->lbl_index->PreferredWidth(), b->lbl_index->GetComponent<RectTransform>()->size().x)
          << b->challenge.index;
    }
    // Puts the list back at its start before moving on to the next page.
    list.SetVerticalNormalizedPosition(1.f);
  }
}

TEST_F(ChallengeCatalogueTest, OnlyAChallengeAnAdvertCanUnlockCarriesTheAdvertsMark) {
  ASSERT_NO_FATAL_FAILURE(OpenCatalogue());
  // activeInHierarchy also looks at the parents, so a mark inside a hidden container counts as not
  // shown.
  EXPECT_FALSE(ButtonOf(1).advertCue->activeInHierarchy()) << "unlocked";
  EXPECT_TRUE(ButtonOf(2).advertCue->activeInHierarchy()) << "unlockable";
  EXPECT_FALSE(ButtonOf(3).advertCue->activeInHierarchy()) << "locked";
}

}  // namespace
}  // namespace zuno::test
