#include <algorithm>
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

constexpr float kPageWidth = 540.f;
constexpr float kSectionsTop = 150.f;  // where the sections start, under the title bar
constexpr float kPageHeight = 1170.f - kSectionsTop;
constexpr float kListTop = 100.f;    // the page's title and range above its list
constexpr float kBottomBar = 112.f;  // the page arrows under the list, which never covers them
constexpr float kListHeight = kPageHeight - kListTop - kBottomBar;
constexpr float kRowGap = 8.f;

// How a section's buttons are laid out: a short section gets fewer, larger buttons, so that its
// page is not half empty; a long one four to a row, scrolling.
struct Grid {
  int columns;
  float cell;  // one button and its gap, square
};
Grid GridFor(int count) {
  if (count <= 12) return {3, 150.f};
  return {4, 118.f};
}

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

ChallengeButton& MakeChallengeButton(GameObject& row, int number, float x, float cell, const SpritePtr& locked,
                                     const SpritePtr& unlockable, const SpritePtr& star, const SpritePtr& advert) {
  const std::string id = std::string(ui::kChallengePrefix) + std::to_string(number);
  const float size = cell - 22.f;
  const float k = size / 96.f;  // the sizes below are drawn for a button of 96
  Button b = MakeButton(row, id.c_str(), kTopLeft, {x, cell * 0.5f}, {size, size}, pal::Gold, pal::GoldLip, 36.f * k,
                        pal::Dark, nullptr, 18.f * k);
  ChallengeButton& cb = b.root->AddComponent<ChallengeButton>();
  cb.button = b.button;
  cb.lbl_index = b.label;
  // Every number at one size: the box holds three wide digits, so nothing shrinks.
  b.label->fitMaxSize = 0.f;
  auto* numberBox = b.label->GetComponent<RectTransform>();
  numberBox->sizeDelta = {size - 12.f * k, size * 0.6f};
  numberBox->SetAnchoredPosition({0.f, -8.f * k});
  GameObject& lock = Full(*b.root, "Lock");
  Box(lock, "Cover", kCentre, {0.f, 0.f}, {size, size}, pal::Slate, 18.f * k);
  cb.img_Lock = &Icon(lock, "Padlock", locked, {0.f, -4.f * k}, 58.f * k, pal::Muted);
  cb.lockContainer = &lock;
  cb.sprLocked = locked;
  cb.sprUnlockable = unlockable;
  // An advert opens it: the advert's mark in the lower right corner.
  GameObject& cue = Node(lock, "Advert", glm::vec2{1.f, 1.f}, {-18.f * k, -18.f * k}, {30.f * k, 30.f * k});
  Box(cue, "Badge", kCentre, {0.f, 0.f}, {36.f * k, 36.f * k}, pal::Blue, 18.f * k);
  Icon(cue, "Mark", advert, {0.f, 0.f}, 22.f * k, pal::Text);
  cb.advertCue = &cue;
  cue.SetActive(false);
  GameObject& stars = Node(*b.root, "Stars", kBottom, {0.f, -18.f * k}, {90.f * k, 26.f * k});
  for (int i = 0; i < 3; ++i) {
    const glm::vec2 at{(-26.f + 26.f * static_cast<float>(i)) * k, 0.f};
    Icon(stars, "Star Slot", star, at, 24.f * k, Color{0.f, 0.f, 0.f, 0.25f});
    cb.activeStars.push_back(&Icon(stars, "Star", star, at, 24.f * k).gameObject());
  }
  cb.starsContainer = &stars;
  b.button->onClick.Subscribe([&cb] { cb.GUI_OpenChallenge(); });
  return cb;
}

// One section's page: its title and range, and its challenges' buttons in a list that scrolls.
ChallengeSection& BuildSectionPage(GameObject& pages, const ChallengeSectionRange& range, const SpritePtr& locked,
                                   const SpritePtr& unlockable, const SpritePtr& star, const SpritePtr& advert) {
  GameObject& page = TopLeftNode(pages, std::string(range.name), {kPageWidth, kPageHeight});
  auto& element = page.AddComponent<UILayoutElement>();
  ChallengeSection& section = page.AddComponent<ChallengeSection>();
  section.sectionDifficulty = range.difficulty;
  section.layoutElement = &element;
  section.ChallengeStart = range.first;
  section.ChallengeEnd = range.last;
  section.lbl_title = &Text(page, "Title", kTop, {0.f, 30.f}, {420.f, 52.f}, 36.f, pal::Gold, true);
  Text(page, "Range", kTop, {0.f, 70.f}, {420.f, 30.f}, 22.f, pal::Muted)
      .SetText(std::to_string(range.first) + " - " + std::to_string(range.last));

  GameObject& list =
      Node(page, "List", kTopLeft, {kPageWidth * 0.5f, kListTop + kListHeight * 0.5f}, {kPageWidth, kListHeight});
  auto& scroll = list.AddComponent<UIScrollView>();
  // Stretched across the list and grown downwards from its top, as the scroll view expects.
  GameObject& content = list.scene().CreateObject("Content", &list);
  auto& contentRect = content.AddComponent<RectTransform>();
  contentRect.anchorMin = {0.f, 0.f};
  contentRect.anchorMax = {1.f, 0.f};
  contentRect.pivot = {0.5f, 0.f};
  contentRect.sizeDelta = {0.f, 10.f};
  contentRect.SetAnchoredPosition({0.f, 0.f});
  scroll.content = &contentRect;
  const int count = range.last - range.first + 1;
  const Grid grid = GridFor(count);
  const int rowCount = (count + grid.columns - 1) / grid.columns;
  // A page that needs no scrolling holds its buttons in the middle of the list.
  const float height = static_cast<float>(rowCount) * (grid.cell + kRowGap) - kRowGap;
  const float top = std::max(8.f, (kListHeight - height) * 0.5f);
  auto& rows = content.AddComponent<UILayoutGroup>(UILayoutGroup::Axis::Vertical, kRowGap);
  rows.fitToContent = true;
  rows.padding = {0.f, top, 0.f, 16.f};
  section.sectionScrollRect = &scroll;
  section.contentPanel = &content.transform();
  for (int r = 0; r < rowCount; ++r) {
    GameObject& row = TopLeftNode(content, "Row", {kPageWidth, grid.cell});
    for (int k = 0; k < grid.columns && r * grid.columns + k < count; ++k) {
      const float x = (kPageWidth - grid.cell * static_cast<float>(grid.columns)) * 0.5f +
                      grid.cell * (static_cast<float>(k) + 0.5f);
      section.challengeButtons.push_back(&MakeChallengeButton(row, range.first + r * grid.columns + k, x, grid.cell,
                                                              locked, unlockable, star, advert));
    }
  }
  return section;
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
  back.button->eventName = uiflow::geOnBack;
  labels.lbl_Challenges_Title = &Text(v, "Title", kTop, {0.f, 70.f}, {300.f, 64.f}, 44.f, pal::Text, true);
  loader.lbl_completedChallenges =
      &Text(v, "Progress", kTopRight, {-70.f, 70.f}, {120.f, 48.f}, 32.f, pal::Gold, true, TextAlignment::Right);

  // Five pages side by side in a strip that scrolls sideways; each page scrolls its own list.
  GameObject& strip =
      Node(v, "Sections", kTopLeft, {kPageWidth * 0.5f, kSectionsTop + kPageHeight * 0.5f}, {kPageWidth, kPageHeight});
  auto& pager = strip.AddComponent<UIScrollView>();
  pager.horizontal = true;
  pager.vertical = false;
  GameObject& pages = TopLeftNode(strip, "Pages", {kPageWidth * 5.f, kPageHeight});
  pager.content = pages.GetComponent<RectTransform>();
  auto& pagesLayout = pages.AddComponent<UILayoutGroup>(UILayoutGroup::Axis::Horizontal);
  pagesLayout.fitToContent = true;

  const SpritePtr locked = Lock(false), unlockable = Lock(true);
  for (const ChallengeSectionRange& range : kChallengeSectionRanges) {
    loader.challengeSections.push_back(&BuildSectionPage(pages, range, locked, unlockable, c.game.starIcon, art.video));
  }

  // Arrows page through the sections for those who do not drag.
  auto page = [&pager](int step) {
    const float offset = pager.scrollOffset().x;
    const float target = std::round(offset / kPageWidth + static_cast<float>(step)) * kPageWidth;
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

  // Why the player is back here when a level file could not be read: between the page arrows,
  // until the catalogue is left.
  loader.lbl_loadFailed = &Text(v, "Load Failed", kBottom, {0.f, -56.f}, {350.f, 100.f}, 22.f, pal::Text, true,
                                TextAlignment::Center, true);
  loader.lbl_loadFailed->gameObject().SetActive(false);
  view.onShowStarted.Subscribe([&loader] { loader.RefreshCatalogue(); });
  view.onHidden.Subscribe([&loader] { loader.HideLevelNotLoaded(); });
  // The first visit explains the challenges.
  view.onShown.Subscribe([] {
    if (TutorialHandler* tutorials = TutorialHandler::Required()) tutorials->PlayChallengeTutorial();
  });
  HideAimWhileShowing(c, view);
}

}  // namespace zuno::app::views
