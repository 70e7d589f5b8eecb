/*
 * Builds the skin collection: a scrolling grid with one card per skin, a star counter, an owned
 * count and a button to the gachapon. MakeItem creates a card and fills its SkinProduct with
 * everything both states need, locked and unlocked, so the product can switch looks without
 * creating widgets. BuildSkins lays out the list, collects the products in index order in a
 * SkinStoreHandler and publishes that handler through c.set. Sprites are made once and shared by
 * all the cards.
 */
#include <string>

#include "app/Mascot.h"
#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/skeleton/SkeletonRenderers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIView.h"
#include "game/core/GameConstants.h"
#include "game/mascot/SkinProduct.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/mascot/SpineHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {
namespace {

namespace pal = uipalette;

// The grid's measures feed both the card positions in MakeItem and the content size in BuildSkins,
// so changing them here keeps the two in agreement.
constexpr int kColumns = 4;
constexpr glm::vec2 kItem{118.f, 176.f};
constexpr float kGap = 8.f;

// A padlock: shackle over a body with a keyhole.
SpritePtr Padlock() {
  static const SpritePtr lock = MakeSprite({
      Shape::Ring({0.f, 0.14f}, 0.2f, 0.09f, Color{0.85f, 0.87f, 0.95f, 1.f}),
      Shape::RoundedRect({0.f, -0.16f}, {0.62f, 0.5f}, 0.1f, Color{1.f, 0.80f, 0.16f, 1.f}),
      Shape::Circle({0.f, -0.12f}, 0.07f, Color{0.35f, 0.24f, 0.05f, 1.f}),
      Shape::Rect({0.f, -0.22f}, {0.05f, 0.14f}, Color{0.35f, 0.24f, 0.05f, 1.f}),
  });
  return lock;
}

// The select button's two faces: a green pill, a gold pill.
SpritePtr Pill(Color c) { return MakeSprite({Shape::RoundedRect({0.f, 0.f}, {1.f, 1.f}, 0.3f, c)}); }

// index must lie within both the name and the hint tables, which are read without a bounds check.
SkinProduct& MakeItem(GameObject& content, int index) {
  // Cards fill row by row, and positions are their centres. Index 6 gives column 2, row 1: x is 59
  // + 2 * 126 = 311 and y is 88 + 184 = 272.
  const int col = index % kColumns, row = index / kColumns;
  GameObject& card = Box(content, "Skin " + std::to_string(index), kTopLeft,
                         {kItem.x * 0.5f + static_cast<float>(col) * (kItem.x + kGap),
                          kItem.y * 0.5f + static_cast<float>(row) * (kItem.y + kGap)},
                         kItem, pal::Row, 18.f)
                         .gameObject();
  auto& product = card.AddComponent<SkinProduct>();
  // A locked skin's silhouette sits in a ring of its colour: twenty locked items are twenty hints.
  static const SpritePtr ring = MakeSprite({Shape::Ring({0.f, 0.f}, 0.47f, 0.05f)});
  // A hint that does not parse as a colour falls back to the muted grey instead of failing.
  const Color hint = Color::FromHex(kZunoSkinHints[static_cast<size_t>(index)]).value_or(pal::Muted);
  product.img_lockedHint = &Icon(card, "Hint", ring, {0.f, -24.f}, 94.f, hint.WithAlpha(0.85f));
  GameObject& figure = Node(card, "Zuno", kTop, {0.f, 60.f}, {104.f, 104.f});
  // The graphic has to exist before the offset below, which moves its idle animation on track 0.
  // With twenty skins, index 1 starts 7/20 into the loop, index 2 at 14/20 and index 3 at 1/20; as
  // 7 and 20 share no factor, no two cards get the same start.
  product.spineHandler = &AddMascotGraphic(figure);
  // Each figure idles a little out of step with its neighbours: twenty blinks at once look
  // mechanical.
  if (SkeletonGraphic* graphic = figure.GetComponent<SkeletonGraphic>())
    if (AnimationState* state = graphic->state())
      if (TrackEntry* idle = state->GetCurrent(0))
        idle->trackTime =
            idle->duration() * static_cast<float>((index * 7) % GameConstants::SkinCount) / GameConstants::SkinCount;
  const std::string_view name = kZunoSkinNames[static_cast<size_t>(index)];
  product.unlockedSkin = std::string(name);
  product.lockedSkin = std::string(kZunoLockedSkin);
  // From kFirstAccessorySkin on, a skin also names the shared accessory entry; earlier cards leave
  // the field untouched.
  if (index >= kFirstAccessorySkin) product.accessory = std::string(kZunoSkinNames[kAccessoryEntry]);
  product.img_locked = &Icon(card, "Lock", Padlock(), {0.f, -26.f}, 46.f);

  static const SpritePtr select = Pill(pal::Green), selected = Pill(pal::Gold);
  // The index makes each button's name unique, for example the prefix followed by 7. The name is a
  // temporary string, so its pointer is valid only during this call. The face is white so that the
  // pill sprite set next shows its own colour untinted.
  Button b = MakeButton(card, (std::string(ui::kSkinSelectPrefix) + std::to_string(index)).c_str(), kBottom,
                        {0.f, -30.f}, {104.f, 40.f}, Color::White(), Color{0.f, 0.f, 0.f, 0.35f}, 0.f);
  b.face->SetSprite(select);
  product.img_button = b.face;
  product.spr_select = select;
  product.spr_selected = selected;
  product.selectButton = b.button;
  product.selectButtonGO = b.root;
  // Both captions occupy the same place on the face, one light for the green pill and one dark for
  // the gold, so only one should be visible at a time.
  product.lbl_select = &Text(b.face->gameObject(), "Select", kCentre, {0.f, 0.f}, {96.f, 36.f}, 20.f, pal::Text, true);
  product.lbl_selected =
      &Text(b.face->gameObject(), "Selected", kCentre, {0.f, 0.f}, {96.f, 36.f}, 20.f, pal::Dark, true);
  b.button->onClick.Subscribe([&product] { product.GUI_ActivateSkin(); });
  // The selected item's button takes no press but keeps its gold face.
  KeepLookWhenDisabled(b);
  return product;
}

}  // namespace

void BuildSkins(ViewContext& c) {
  GUI_Handler& gui = *c.set.gui;
  LabelsHandler& labels = *c.set.labels;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kSkins);
  GameObject& v = view.gameObject();
  Backdrop(v, art);

  Button back = MakeButton(v, ui::kSkinsBack, kTopLeft, {62.f, 70.f}, {84.f, 84.f}, pal::Slate, pal::SlateLip, 0.f,
                           pal::Text, art.back);
  // The slot is read at the press, not now, because the menu or the results write it just before
  // coming here. That is also why this button has no fixed event name.
  back.button->onClick.Subscribe([&flow = c.flow, ret = c.skinsReturn] { flow.RaiseEvent(*ret); });
  labels.lbl_Skins_Title = &Text(v, "Title", kTop, {-34.f, 70.f}, {210.f, 64.f}, 46.f, pal::Text, true);
  Box(v, "Stars Pill", kTopRight, {-96.f, 70.f}, {160.f, 64.f}, Color{0.f, 0.f, 0.f, 0.3f}, 32.f);
  gui.lbl_starsSkins = &Text(v, "Stars", kTopRight, {-96.f, 70.f}, {150.f, 64.f}, 32.f, pal::Text, true);

  // Outside the view: it wakes with the scene, whether the store has been opened or not.
  GameObject& store = c.scene.CreateObject("SkinStoreHandler");
  auto& handler = store.AddComponent<SkinStoreHandler>();
  handler.lbl_unlockedSkins = &Text(v, "Owned", kTop, {0.f, 134.f}, {300.f, 40.f}, 30.f, pal::Gold, true);

  // The list: a clipped viewport over the grid of items.
  const float width = kColumns * kItem.x + (kColumns - 1) * kGap;
  // Rounds up so that a part-filled last row still counts: 20 skins give 5 rows, 21 would give 6.
  const int rows = (GameConstants::SkinCount + kColumns - 1) / kColumns;
  // Positions are centres, so adding half the height, 380, puts the list's top edge at 178, just
  // under the owned count.
  GameObject& viewport = Node(v, "List", kTop, {0.f, 178.f + 380.f}, {width, 760.f});
  // Half the content's own size as position aligns its top left corner with the viewport's. Five
  // rows make 5 * 184 = 920, so 160 lies beyond the 760 that is visible and has to be scrolled to.
  GameObject& content = Node(viewport, "Content", kTopLeft, {width * 0.5f, rows * (kItem.y + kGap) * 0.5f},
                             {width, rows * (kItem.y + kGap)});
  auto& scroll = viewport.AddComponent<UIScrollView>();
  scroll.content = content.GetComponent<RectTransform>();
  // Pushed in order, so an entry's place in skinProducts equals its skin index.
  for (int i = 0; i < GameConstants::SkinCount; ++i) handler.skinProducts.push_back(&MakeItem(content, i));

  Button more = MakeButton(v, ui::kSkinsGachapon, kBottom, {0.f, -92.f}, {380.f, 104.f}, pal::Purple, pal::PurpleLip,
                           40.f, pal::Text);
  more.button->eventName = uiflow::geOnGachapon;
  labels.lbl_Skins_NewSkins = more.label;

  // Stars may have been earned or spent since the last visit, so the counter is refreshed at every
  // show.
  view.onShowStarted.Subscribe([&gui] { gui.UpdateStarStockLabels(); });
  HideAimWhileShowing(c, view);
  c.set.skins = &handler;
}

}  // namespace zuno::app::views
