/*
 * Builds the challenges screen: a sideways strip of pages, one for each entry in
 * kChallengeSectionRanges, where a page holds a list of numbered buttons four to a row. The build
 * only creates widgets and hands pointers to them to ChallengeButton, ChallengeSection and
 * ChallengeLoader, which work on them later. Buttons go into their section and sections into the
 * loader, both in ascending build order. When the view starts to show, the loader refreshes the
 * catalogue, and once it is shown the tutorial may play. The arrow buttons and dragging move the
 * same pager.
 */
#include <string>

#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIView.h"
#include "game/screens/ChallengeButton.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/ChallengeSection.h"
#include "game/screens/ChallengeSections.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/TutorialHandler.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {
namespace {

namespace pal = uipalette;

// Four cells of 112 take 448 of the 540 page width. A change to the columns or the cell must keep
// that product within kPageWidth, or the side margin worked out for each row turns negative.
constexpr int kColumns = 4;
constexpr float kCell = 112.f;  // one challenge button and its gap
// Serves as both the width of a page and the step of the arrow buttons, so the two agree for as
// long as the pages sit side by side without a gap.
constexpr float kPageWidth = 540.f;
constexpr float kSectionsTop = 150.f;  // where the sections start, under the title bar

// A widget pinned by its top-left corner to its parent's: the content of a scroll view or a
// layout group.
GameObject& TopLeftNode(GameObject& parent, const std::string& name, glm::vec2 size) {
  // Anchor and pivot are both the top-left corner and the offset is zero, so the node starts
  // exactly at its parent's corner and its size extends right and down from there.
  GameObject& o = parent.scene().CreateObject(name, &parent);
  o.AddComponent<RectTransform>().Place(kTopLeft, {0.f, 0.f}, size, {0.f, 0.f});
  return o;
}

// A padlock: the closed one for a locked challenge, an open one (with the advert's play mark)
// for a challenge an advert can unlock.
SpritePtr Lock(bool open) {
  // Sprite coordinates have y pointing up. The body reaches from -0.33 to 0.09 and the shackle
  // stands on top of it. Closed, the legs are at x -0.17 and 0.17, both starting at 0.1. Open, the
  // shackle moves right by 0.16, to -0.01 and 0.33, and the left leg starts at 0.18, which leaves
  // a gap above the body.
  std::vector<Shape> shapes{Shape::RoundedRect({0.f, -0.12f}, {0.56f, 0.42f}, 0.07f)};
  const float shift = open ? 0.16f : 0.f;
  shapes.push_back(Shape::Line({-0.17f + shift, 0.1f + (open ? 0.08f : 0.f)}, {-0.17f + shift, 0.24f}, 0.08f));
  shapes.push_back(Shape::Line({0.17f + shift, 0.1f}, {0.17f + shift, 0.24f}, 0.08f));
  shapes.push_back(Shape::Line({-0.17f + shift, 0.24f}, {0.17f + shift, 0.24f}, 0.08f));
  shapes.push_back(Shape::Circle({0.f, -0.12f}, 0.06f, Color{0.f, 0.f, 0.f, 0.45f}));
  return MakeSprite(std::move(shapes), open ? "unlockable lock" : "lock");
}

// Makes one numbered button centred at x in its row and fills in the ChallengeButton that runs it.
// The object's name is the shared prefix plus the challenge number, so it differs for each
// challenge. The sprites are passed in and shared instead of being made again for each button.
ChallengeButton& MakeChallengeButton(GameObject& row, int number, float x, const SpritePtr& locked,
                                     const SpritePtr& unlockable, const SpritePtr& star) {
  const std::string id = std::string(ui::kChallengePrefix) + std::to_string(number);
  Button b = MakeButton(row, id.c_str(), kTopLeft, {x, kCell * 0.5f}, {96.f, 96.f}, pal::Gold, pal::GoldLip, 38.f,
                        pal::Dark, nullptr, 18.f);
  ChallengeButton& cb = b.root->AddComponent<ChallengeButton>();
  cb.button = b.button;
  cb.lbl_index = b.label;
  b.label->GetComponent<RectTransform>()->SetAnchoredPosition({0.f, -8.f});
  // Cover and padlock are children of one full-size node, so switching lockContainer shows or
  // hides both together. They are added after the number and so lie over it.
  GameObject& lock = Full(*b.root, "Lock");
  Box(lock, "Cover", kCentre, {0.f, 0.f}, {96.f, 96.f}, pal::Slate, 18.f);
  cb.img_Lock = &Icon(lock, "Padlock", locked, {0.f, -4.f}, 58.f, pal::Muted);
  cb.lockContainer = &lock;
  // Both padlocks are stored because img_Lock starts with the locked one and can be given the
  // other when an advert may unlock the challenge.
  cb.sprLocked = locked;
  cb.sprUnlockable = unlockable;
  GameObject& stars = Node(*b.root, "Stars", kBottom, {0.f, -18.f}, {90.f, 26.f});
  // Each place gets a dark slot with a bright star on top, at x -26, 0 and 26. Only the bright
  // ones go into activeStars, so turning one off leaves its empty slot visible.
  for (int i = 0; i < 3; ++i) {
    Icon(stars, "Star Slot", star, {-26.f + 26.f * static_cast<float>(i), 0.f}, 24.f, Color{0.f, 0.f, 0.f, 0.25f});
    cb.activeStars.push_back(
        &Icon(stars, "Star", star, {-26.f + 26.f * static_cast<float>(i), 0.f}, 24.f).gameObject());
  }
  cb.starsContainer = &stars;
  // Capturing cb by reference binds to the component itself, not to a local of this function. The
  // component sits on the same object as the button, so the handler and its target go together.
  b.button->onClick.Subscribe([&cb] { cb.GUI_OpenChallenge(); });
  return cb;
}

}  // namespace

void BuildChallenges(ViewContext& c) {
  LabelsHandler& labels = *c.set.labels;
  ChallengeLoader& loader = *c.set.challengeLoader;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kChallenges);
  GameObject& v = view.gameObject();
  Backdrop(v, art);

  Button back = MakeButton(v, ui::kChallengesBack, kTopLeft, {62.f, 70.f}, {84.f, 84.f}, pal::Slate, pal::SlateLip, 0.f,
                           pal::Text, art.back);
  // This button has no click handler here: leaving the screen depends on the flow event named by
  // eventName.
  back.button->eventName = uiflow::geOnBack;
  labels.lbl_Challenges_Title = &Text(v, "Title", kTop, {0.f, 70.f}, {300.f, 64.f}, 44.f, pal::Text, true);
  loader.lbl_completedChallenges =
      &Text(v, "Progress", kTopRight, {-70.f, 70.f}, {120.f, 48.f}, 32.f, pal::Gold, true, TextAlignment::Right);

  // Five pages side by side in a strip that scrolls sideways; each page scrolls its own list.
  GameObject& strip = Node(v, "Sections", kTopLeft, {kPageWidth * 0.5f, kSectionsTop + (1170.f - kSectionsTop) * 0.5f},
                           {kPageWidth, 1170.f - kSectionsTop});
  auto& pager = strip.AddComponent<UIScrollView>();
  pager.horizontal = true;
  pager.vertical = false;
  GameObject& pages = TopLeftNode(strip, "Pages", {kPageWidth * 5.f, 1170.f - kSectionsTop});
  pager.content = pages.GetComponent<RectTransform>();
  auto& pagesLayout = pages.AddComponent<UILayoutGroup>(UILayoutGroup::Axis::Horizontal);
  pagesLayout.fitToContent = true;

  // Made once, before the loop, so the buttons of all the pages share the same two sprites.
  const SpritePtr locked = Lock(false), unlockable = Lock(true);
  for (const ChallengeSectionRange& range : kChallengeSectionRanges) {
    GameObject& page = TopLeftNode(pages, std::string(range.name), {kPageWidth, 1170.f - kSectionsTop});
    auto& element = page.AddComponent<UILayoutElement>();
    ChallengeSection& section = page.AddComponent<ChallengeSection>();
    section.sectionDifficulty = range.difficulty;
    section.layoutElement = &element;
    // Both ends belong to the section, which is why the count further down adds 1.
    section.ChallengeStart = range.first;
    section.ChallengeEnd = range.last;
    section.lbl_title = &Text(page, "Title", kTop, {0.f, 30.f}, {420.f, 52.f}, 36.f, pal::Gold, true);
    Text(page, "Range", kTop, {0.f, 70.f}, {420.f, 30.f}, 22.f, pal::Muted)
        .SetText(std::to_string(range.first) + " - " + std::to_string(range.last));

    // The list takes what the heading leaves: the page is 1170 - 150 = 1020 high, the top 100 go
    // to title and range, and the remaining 920 are centred at 100 + 460 = 560.
    GameObject& list = Node(page, "List", kTopLeft, {kPageWidth * 0.5f, 100.f + (1170.f - kSectionsTop - 100.f) * 0.5f},
                            {kPageWidth, 1170.f - kSectionsTop - 100.f});
    auto& scroll = list.AddComponent<UIScrollView>();
    // Stretched across the list and grown downwards from its top, as the scroll view expects.
    GameObject& content = list.scene().CreateObject("Content", &list);
    auto& contentRect = content.AddComponent<RectTransform>();
    contentRect.anchorMin = {0.f, 0.f};
    contentRect.anchorMax = {1.f, 0.f};
    contentRect.pivot = {0.5f, 0.f};
    // Width 0 means exactly as wide as the list, since the anchors span it. The height of 10 is
    // only a start, as the fitted row layout sets the real one.
    contentRect.sizeDelta = {0.f, 10.f};
    contentRect.SetAnchoredPosition({0.f, 0.f});
    scroll.content = &contentRect;
    auto& rows = content.AddComponent<UILayoutGroup>(UILayoutGroup::Axis::Vertical, 8.f);
    rows.fitToContent = true;
    rows.padding = {0.f, 8.f, 0.f, 40.f};
    section.sectionScrollRect = &scroll;
    section.contentPanel = &content.transform();
    const int count = range.last - range.first + 1;
    // Runs until the count is used up, and the inner loop cuts the last row short: 10 challenges
    // give rows of 4, 4 and 2. An empty range would give no rows.
    for (int r = 0; r * kColumns < count; ++r) {
      GameObject& row = TopLeftNode(content, "Row", {kPageWidth, kCell});
      for (int k = 0; k < kColumns && r * kColumns + k < count; ++k) {
        // Centre of cell k, with the four cells centred on the page: the margin is (540 - 448) / 2
        // = 46, so the centres are 102, 214, 326 and 438.
        const float x = (kPageWidth - kCell * kColumns) * 0.5f + kCell * (static_cast<float>(k) + 0.5f);
        section.challengeButtons.push_back(
            &MakeChallengeButton(row, range.first + r * kColumns + k, x, locked, unlockable, c.game.starIcon));
      }
    }
    loader.challengeSections.push_back(&section);
  }

  // Arrows page through the sections for those who do not drag.
  auto page = [&pager](int step) {
    // Rounds to a whole page, so an arrow pressed halfway through a drag still ends on a page
    // edge. At offset 700, step 1 gives round(1.30 + 1) = 2 and so 1080, while step -1 gives 0.
    const float offset = pager.scrollOffset().x;
    const float target = std::round(offset / kPageWidth + static_cast<float>(step)) * kPageWidth;
    // Stopped first, so that speed left over from a drag does not carry the strip away from its
    // new place.
    pager.StopMovement();
    pager.SetScrollOffset({target, 0.f});
  };
  Button prev = MakeButton(v, ui::kChallengesPrevious, kBottom, {-220.f, -56.f}, {70.f, 70.f}, pal::Slate,
                           pal::SlateLip, 34.f, pal::Text);
  prev.label->SetText("<");
  prev.button->onClick.Subscribe([page] { page(-1); });
  Button next = MakeButton(v, ui::kChallengesNext, kBottom, {220.f, -56.f}, {70.f, 70.f}, pal::Slate, pal::SlateLip,
                           34.f, pal::Text);
  next.label->SetText(">");
  next.button->onClick.Subscribe([page] { page(1); });

  // Tied to the start of showing, so the buttons are brought up to date on every visit before the
  // view has fully appeared.
  view.onShowStarted.Subscribe([&loader] { loader.RefreshCatalogue(); });
  // The first visit explains the challenges.
  view.onShown.Subscribe([] {
    if (TutorialHandler* tutorials = TutorialHandler::Required()) tutorials->PlayChallengeTutorial();
  });
  HideAimWhileShowing(c, view);
}

}  // namespace zuno::app::views
