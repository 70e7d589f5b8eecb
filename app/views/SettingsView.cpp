/*
 * Builds the settings screen as a column of equal rows: sound, language, reduced motion and brick
 * palette, followed by the credits and data-privacy buttons. A press goes to a handler, which
 * changes the setting; the widgets then show the result from their icon or from the saved
 * preference rather than keeping a state of their own. The privacy row has a handler object of its
 * own, which decides whether the row is visible.
 */
#include <string>

#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/CreditsHandler.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/UiEvents.h"
#include "game/services/PrivacyHandler.h"

namespace zuno::app::views {

namespace pal = uipalette;

void BuildSettings(ViewContext& c) {
  GUI_Handler& gui = *c.set.gui;
  LabelsHandler& labels = *c.set.labels;
  CreditsHandler& credits = *c.set.credits;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kSettings);
  GameObject& s = view.gameObject();
  Backdrop(s, art);
  labels.lbl_Setting_Title = &Text(s, "Title", kTop, {0.f, 170.f}, {500.f, 80.f}, 52.f, pal::Text, true);
  // Four rows of switches, the about button and the data-privacy one, 112 apart.
  auto row = [&](const char* name, float y) -> GameObject& {
    // The shadow is made before the row so that the row lies over it, with 6 showing below. Rows
    // are 100 high and 112 apart, so half of the 12 between them is shadow.
    Box(s, std::string(name) + " Shadow", kCentre, {0.f, y + 6.f}, {460.f, 100.f}, pal::Shadow, 26.f);
    return Box(s, name, kCentre, {0.f, y}, {460.f, 100.f}, pal::Row, 26.f).gameObject();
  };
  GameObject& soundRow = row("Sound Row", -270.f);
  // The caption ends at x 90 (-60 + 150) and the control starts at 114 (160 - 46), so long
  // translations have 300 to fit in before they reach it.
  labels.lbl_Setting_Sound =
      &Text(soundRow, "Caption", kCentre, {-60.f, 0.f}, {300.f, 60.f}, 32.f, pal::Text, true, TextAlignment::Left);
  Button sound = MakeButton(soundRow, ui::kSettingsSound, kCentre, {160.f, -2.f}, {92.f, 80.f}, pal::Blue, pal::BlueLip,
                            0.f, pal::Text, art.soundOn, 24.f);
  sound.button->onClick.Subscribe([&gui] { gui.GUI_ToggleAudio(); });
  // The button is built in its "on" look; the muted sprite and slate colour given here are the
  // other look, chosen by the icon. Code that changes the sound state therefore only has to swap
  // the icon.
  FaceFollowsIcon(sound, art.soundOff, pal::Slate);
  // Appended to a list, not assigned, so gui can keep several audio buttons in step.
  gui.imgAudioButtons.push_back(sound.icon);

  GameObject& langRow = row("Language Row", -158.f);
  labels.lbl_Setting_Lang =
      &Text(langRow, "Caption", kCentre, {-60.f, 0.f}, {300.f, 60.f}, 32.f, pal::Text, true, TextAlignment::Left);
  Button lang = MakeButton(langRow, ui::kSettingsLanguage, kCentre, {160.f, -2.f}, {92.f, 80.f}, pal::Night,
                           pal::SlateLip, 0.f, pal::Text, nullptr, 24.f);
  // The button has no icon of its own; the flag is a separate image on its face, which gui can
  // replace. English is just the starting picture.
  gui.imgLangButton = &Icon(lang.face->gameObject(), "Flag", art.flagEN, {0.f, 0.f}, 74.f);
  lang.button->onClick.Subscribe([&gui] { gui.GUI_ToggleLang(); });

  GameObject& motionRow = row("Motion Row", -46.f);
  labels.lbl_Setting_Motion =
      &Text(motionRow, "Caption", kCentre, {-60.f, 0.f}, {300.f, 60.f}, 32.f, pal::Text, true, TextAlignment::Left);
  labels.lbl_Setting_Motion->fitMaxSize = 32.f;
  // The switch is given a function that reads the saved preference, so the press callback below
  // only has to change that preference. The brick switch works the same way.
  Button motion = MakeSwitch(motionRow, ui::kSettingsReduceMotion, kCentre, {160.f, -2.f},
                             [] { return PlayerPrefsManager::IsReduceMotion(); });
  motion.button->onClick.Subscribe([&gui] { gui.GUI_ToggleReduceMotion(); });

  GameObject& bricksRow = row("Bricks Row", 66.f);
  labels.lbl_Setting_Bricks =
      &Text(bricksRow, "Caption", kCentre, {-60.f, 0.f}, {300.f, 60.f}, 32.f, pal::Text, true, TextAlignment::Left);
  Button bricks = MakeSwitch(bricksRow, ui::kSettingsBricks, kCentre, {160.f, -2.f},
                             [] { return PlayerPrefsManager::HighContrastBricks(); });
  bricks.button->onClick.Subscribe([&gui] { gui.GUI_ToggleBrickPalette(); });

  Button aboutRow = MakeButton(s, ui::kSettingsCredits, kCentre, {0.f, 178.f}, {460.f, 100.f}, pal::Row, pal::SlateLip,
                               32.f, pal::Text, art.info, 26.f);
  aboutRow.button->eventName = uiflow::geOnCredits;
  // The credits can be opened from the main menu as well, so the way back is recorded at each
  // press.
  aboutRow.button->onClick.Subscribe([&credits, creditsReturn = c.creditsReturn] {
    *creditsReturn = uiflow::geOnBackToSettings;
    credits.GUI_OnEnteredCredits();
  });
  labels.lbl_Setting_About = aboutRow.label;

  Button back = MakeButton(s, ui::kSettingsBack, kBottom, {0.f, -170.f}, {320.f, 96.f}, pal::Slate, pal::SlateLip, 36.f,
                           pal::Text, art.back);
  back.button->eventName = uiflow::geOnBack;
  labels.lbl_Setting_Back = back.label;

  // The data-privacy button: only players inside the European Economic Area would see it.
  auto& privacy = c.scene.CreateObject("PrivacyHandler").AddComponent<PrivacyHandler>();
  Button data = MakeButton(s, ui::kSettingsDataPrivacy, kCentre, {0.f, 290.f}, {460.f, 100.f}, pal::Row, pal::SlateLip,
                           32.f, pal::Text, art.info, 26.f);
  data.button->onClick.Subscribe([&privacy] { privacy.GUI_ShowGDPRDialog(); });
  // The text is set directly, as this label is not handed to LabelsHandler; it needs the
  // LocalizationManager to exist by now.
  if (LocalizationManager::Instance) data.label->SetText(LocalizationManager::Instance->GetText("GDPR_TITLE"));
  privacy.Btn_DataPrivacy = data.root;
  view.onShowStarted.Subscribe([&privacy] { privacy.VIEW_CheckShowDataPrivacyButton(); });
  // Checked once at build and again at each show. Btn_DataPrivacy has to be assigned before this
  // first call, since it is the object the handler shows or hides.
  privacy.VIEW_CheckShowDataPrivacyButton();
  HideAimWhileShowing(c, view);
  CoversTheWorldWhileShown(view);
}

}  // namespace zuno::app::views
