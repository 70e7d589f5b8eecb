/*
 * Builds the pause dialog: a veil over the world and a panel holding a title, two messages and
 * three buttons. The captions start empty; pointers to them go to the screen handlers, which own
 * the wording and what a press does. The builder's reference captures mean that the handlers must
 * outlive the buttons.
 */
#include "app/Screens.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/LabelsHandler.h"
#include "game/screens/PauseHandler.h"
#include "game/screens/UiEvents.h"

namespace zuno::app::views {

namespace pal = uipalette;

void BuildPause(ViewContext& c) {
  GUI_Handler& gui = *c.set.gui;
  LabelsHandler& labels = *c.set.labels;
  PauseHandler& pause = *c.set.pause;
  const UiArt& art = c.art;
  UIView& view = AddView(c.flow, c.canvas, ui::kPause);
  GameObject& v = view.gameObject();
  Veil(v);
  GameObject& panel = Panel(v, "Panel", {0.f, 0.f}, {450.f, 620.f}, pal::Panel);
  Dialog(view, panel);
  labels.lbl_Pause_Title = &Text(panel, "Title", kCentre, {0.f, -240.f}, {400.f, 76.f}, 52.f, pal::Text, true);
  Box(panel, "Rule", kCentre, {0.f, -190.f}, {360.f, 3.f}, pal::PanelEdge);
  // Wrapped text gets no shrinking, so a long message breaks into lines at size 26 inside its 400
  // x 70 box.
  pause.lbl_checkpoint = &Text(panel, "Checkpoint", kCentre, {0.f, -138.f}, {400.f, 70.f}, 26.f, pal::Muted, false,
                               TextAlignment::Center, true);
  pause.lbl_continue = &Text(panel, "Continue", kCentre, {0.f, -66.f}, {400.f, 70.f}, 26.f, pal::Muted, false,
                             TextAlignment::Center, true);
  Button resume = MakeButton(panel, ui::kPauseResume, kCentre, {0.f, 40.f}, {360.f, 100.f}, pal::Green, pal::GreenLip,
                             40.f, pal::Text);
  resume.button->onClick.Subscribe([&gui] { gui.GUI_OnResume(); });
  resume.button->eventName = uiflow::geOnResume;
  labels.lbl_Pause_Resume = resume.label;
  Button sound = MakeButton(panel, ui::kPauseSound, kCentre, {0.f, 152.f}, {360.f, 84.f}, pal::Blue, pal::BlueLip, 34.f,
                            pal::Text, art.soundOn);
  sound.button->onClick.Subscribe([&gui] { gui.GUI_ToggleAudio(); });
  // The colour for "on" is read from the face here, so the button must already have its blue.
  FaceFollowsIcon(sound, art.soundOff, pal::Slate);
  // This is a list because the settings view adds its own sound icon to it.
  gui.imgAudioButtons.push_back(sound.icon);
  labels.lbl_Pause_Audio = sound.label;
  Button quit = MakeButton(panel, ui::kPauseQuit, kCentre, {0.f, 250.f}, {360.f, 84.f}, pal::Red, pal::RedLip, 34.f,
                           pal::Text, art.home);
  // Quit names no flow event, unlike Resume, so leaving the game depends on what the handler does
  // with the press.
  quit.button->onClick.Subscribe([&pause] { pause.GUI_OnPauseQuit(); });
  labels.lbl_Pause_Menu = quit.label;
  HideAimWhileShowing(c, view);
}

}  // namespace zuno::app::views
