/*
 * Builds the start-up scene and runs its consent panels. BuildStartUpScene creates the managers,
 * the camera and the loading view, wires the flags and the progress bar to a LoadingHandler, and
 * adds a ConsentView when the consent service is an AgeGateDialog. BuildConsent then makes the
 * three panels and hands their widgets to that ConsentView. From there the dialog holds the state:
 * buttons and keys change only the dialog or its picker, and ConsentView::Update copies the result
 * back into views, labels and colours every frame.
 */
#include "app/LoadingScene.h"

#include <SDL_keycode.h>

#include "app/Layout.h"
#include "app/UiArt.h"
#include "app/views/Widgets.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIView.h"
#include "game/localization/LocalizationManager.h"
#include "game/screens/LoadingHandler.h"
#include "game/services/AgeGateDialog.h"
#include "game/services/AnalyticsHandler.h"
#include "game/services/InternetChecker.h"
#include "game/services/PrivacyHandler.h"
#include "game/services/ServicePump.h"
#include "game/services/Services.h"

namespace zuno::app {

namespace pal = uipalette;
using namespace views;
using Field = BirthDatePicker::Field;

namespace {
// Used both to register the view and to name the flow's start view, so the two must stay the same
// id.
constexpr const char* kLoadingView = "loading";
// Indexed by BirthDatePicker::Field cast to and from int, so the order here must match that enum.
// Entry 0, the day, is also the one AnswerAsPlayer presses.
constexpr const char* kFieldIds[3] = {"consent_day", "consent_month", "consent_year"};
}  // namespace

void ConsentView::Update() {
  if (!dialog) return;
  const AgeGateDialog::Panel panel = dialog->panel();
  // The three views are updated before the Hidden return below, so the last open panel is still
  // told to go when the dialog closes.
  if (ageGateView) ShowWhile(*ageGateView, panel == AgeGateDialog::Panel::AgeGate);
  if (termsView) ShowWhile(*termsView, panel == AgeGateDialog::Panel::Terms);
  if (rejectionView) ShowWhile(*rejectionView, panel == AgeGateDialog::Panel::Rejected);
  if (panel == AgeGateDialog::Panel::Hidden) return;

  // The texts are read again every frame, so a change in what the dialog holds reaches the labels
  // without rebuilding the panels.
  const AgeGateDialog::Texts& t = dialog->texts();
  if (title) title->SetText(t.dateOfBirth);
  if (acceptLabel) acceptLabel->SetText(t.accept);
  if (termsTitle) termsTitle->SetText(t.terms);
  if (termsText) termsText->SetText(t.terms + " · " + t.privacy);
  if (termsAccept) termsAccept->SetText(t.accept);
  if (rejectTitle) rejectTitle->SetText(t.rejectTitle);
  if (rejectText) rejectText->SetText(t.rejectDescription);
  if (rejectAccept) rejectAccept->SetText(t.rejectAccept);

  if (panel == AgeGateDialog::Panel::AgeGate) {
    // Keys come first so the fields below already show this frame's input. Enter may move the
    // dialog on, but the panel was read earlier, so this block still finishes the age gate and the
    // next Update switches views.
    Keyboard();
    BirthDatePicker& p = dialog->picker();
    for (int i = 0; i < 3; ++i) {
      const auto f = static_cast<Field>(i);
      if (fields[i]) fields[i]->SetText(p.Text(f));
      if (fieldFaces[i]) fieldFaces[i]->SetColor(p.focused() == f ? pal::Blue : pal::Row);
    }
    // Accept waits for a whole date; a whole date the gate does not take says why.
    if (accept) accept->SetInteractable(p.CanConfirm());
    if (refusal) {
      const BirthDateCheck check = p.Check();
      // Every other result, an unfinished date included, clears the line.
      refusal->SetText(check == BirthDateCheck::AfterToday   ? t.dateAfterToday
                       : check == BirthDateCheck::TooLongAgo ? t.dateTooLongAgo
                                                             : std::string());
    }
  }
  // Runs last, once the views and texts above have been brought up to date.
  if (answer && !answered_) AnswerAsPlayer();
}

// Called only while the age gate is the current panel, with the dialog already checked for null.
void ConsentView::Keyboard() {
  BirthDatePicker& p = dialog->picker();
  if (Input::GetKeyDown(SDLK_LEFT)) p.FocusNext(-1);
  if (Input::GetKeyDown(SDLK_RIGHT) || Input::GetKeyDown(SDLK_TAB)) p.FocusNext(1);
  if (Input::GetKeyDown(SDLK_UP)) p.Step(p.focused(), 1);
  if (Input::GetKeyDown(SDLK_DOWN)) p.Step(p.focused(), -1);
  // Typed characters other than digits are dropped; the character '7' becomes the number 7.
  for (char ch : Input::inputString())
    if (ch >= '0' && ch <= '9') p.Type(ch - '0');
  if (Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER)) dialog->Confirm();
}

// Plays one step for the panel now open. Without a flow it returns before setting answered_, so
// the next frame tries again.
void ConsentView::AnswerAsPlayer() {
  UIFlow* flow = UIFlow::Current();
  if (!flow) return;
  answered_ = true;
  switch (dialog->panel()) {
    case AgeGateDialog::Panel::AgeGate: {
      // Tap the day field, type the date, press accept.
      flow->PressButton(kFieldIds[0]);
      BirthDatePicker& p = dialog->picker();
      // Two digits each for day and month, then four for the year: 7 March 1990 gives 0 7, 0 3, 1
      // 9 9 0. Only the day field was pressed, so the picker itself has to carry the digits from
      // field to field.
      const int digits[8] = {answer->day / 10,       answer->day % 10,         answer->month / 10,
                             answer->month % 10,     answer->year / 1000 % 10, answer->year / 100 % 10,
                             answer->year / 10 % 10, answer->year % 10};
      for (int d : digits) p.Type(d);
      // Update set this state before the digits went in, so it is refreshed here; otherwise the
      // press below would meet the state of the empty date.
      if (accept) accept->SetInteractable(p.CanConfirm());
      flow->PressButton(loading::kAgeAccept);
      break;
    }
    case AgeGateDialog::Panel::Terms: flow->PressButton(loading::kTermsAccept); break;
    case AgeGateDialog::Panel::Rejected: flow->PressButton(loading::kRejectQuit); break;
    // Nothing to answer yet, so the flag is cleared and the next frame looks again.
    case AgeGateDialog::Panel::Hidden: answered_ = false; break;
  }
  // A rejection shows its own panel next, which the player answers too.
  if (dialog->panel() == AgeGateDialog::Panel::Rejected) answered_ = false;
}

namespace {

// The button callbacks hold the dialog by reference, so it must outlive these widgets. Setting
// cv.dialog is also what lets ConsentView::Update get past its first check.
void BuildConsent(GameObject& v, AgeGateDialog& dialog, ConsentView& cv) {
  GameObject& root = Full(v, "Consent");
  cv.dialog = &dialog;

  // The age gate.
  GameObject& gate = Full(root, "Age Gate");
  Veil(gate);
  GameObject& panel = Panel(gate, "Panel", {0.f, 0.f}, {480.f, 620.f}, pal::Panel);
  cv.ageGateView = &LooseDialog(gate, panel);
  cv.title =
      &Text(panel, "Title", kCentre, {0.f, -236.f}, {440.f, 90.f}, 34.f, pal::Text, true, TextAlignment::Center, true);
  // Column centres and widths for day, month and year. They span -198 to -94, -78 to 26 and 49 to
  // 199, inside the panel's 240 either side.
  const float xs[3] = {-146.f, -26.f, 124.f};
  const float widths[3] = {104.f, 104.f, 150.f};
  for (int i = 0; i < 3; ++i) {
    const auto field = static_cast<Field>(i);
    Button up = MakeButton(panel, loading::kUp[i], kCentre, {xs[i], -110.f}, {widths[i], 70.f}, pal::Slate,
                           pal::SlateLip, 30.f);
    up.label->SetText("\xe2\x96\xb2");
    // The field is captured by value because it ends with this turn of the loop.
    up.button->onClick.Subscribe([&dialog, field] { dialog.picker().Step(field, 1); });
    Button face =
        MakeButton(panel, kFieldIds[i], kCentre, {xs[i], -10.f}, {widths[i], 84.f}, pal::Row, pal::Night, 42.f);
    face.button->onClick.Subscribe([&dialog, field] { dialog.picker().Focus(field); });
    // Kept so Update can write the value and colour the focused field.
    cv.fields[i] = face.label;
    cv.fieldFaces[i] = face.face;
    Button down = MakeButton(panel, loading::kDown[i], kCentre, {xs[i], 92.f}, {widths[i], 70.f}, pal::Slate,
                             pal::SlateLip, 30.f);
    down.label->SetText("\xe2\x96\xbc");
    down.button->onClick.Subscribe([&dialog, field] { dialog.picker().Step(field, -1); });
  }
  cv.refusal = &Text(panel, "Refusal", kCentre, {0.f, 142.f}, {440.f, 40.f}, 24.f, pal::Text, false,
                     TextAlignment::Center, true);
  Button accept =
      MakeButton(panel, loading::kAgeAccept, kCentre, {0.f, 206.f}, {360.f, 92.f}, pal::Green, pal::GreenLip, 36.f);
  accept.button->onClick.Subscribe([&dialog] { dialog.Confirm(); });
  cv.accept = accept.button;
  cv.acceptLabel = accept.label;
  cv.ageGate = &gate;

  // The plain terms panel.
  GameObject& terms = Full(root, "Terms");
  Veil(terms);
  GameObject& tp = Panel(terms, "Panel", {0.f, 0.f}, {480.f, 460.f}, pal::Panel);
  cv.termsView = &LooseDialog(terms, tp);
  cv.termsTitle = &Text(tp, "Title", kCentre, {0.f, -150.f}, {440.f, 70.f}, 40.f, pal::Text, true);
  cv.termsText =
      &Text(tp, "Text", kCentre, {0.f, -30.f}, {420.f, 130.f}, 28.f, pal::Muted, false, TextAlignment::Center, true);
  Button ta =
      MakeButton(tp, loading::kTermsAccept, kCentre, {0.f, 130.f}, {360.f, 92.f}, pal::Green, pal::GreenLip, 36.f);
  ta.button->onClick.Subscribe([&dialog] { dialog.AcceptTerms(); });
  cv.termsAccept = ta.label;
  cv.terms = &terms;

  // The rejection panel: its only action quits.
  GameObject& rej = Full(root, "Rejection");
  Veil(rej);
  GameObject& rp = Panel(rej, "Panel", {0.f, 0.f}, {480.f, 460.f}, pal::Panel);
  cv.rejectionView = &LooseDialog(rej, rp);
  cv.rejectTitle = &Text(rp, "Title", kCentre, {0.f, -150.f}, {440.f, 70.f}, 44.f, pal::Text, true);
  cv.rejectText =
      &Text(rp, "Text", kCentre, {0.f, -20.f}, {420.f, 160.f}, 28.f, pal::Muted, false, TextAlignment::Center, true);
  Button quit = MakeButton(rp, loading::kRejectQuit, kCentre, {0.f, 140.f}, {300.f, 92.f}, pal::Red, pal::RedLip, 36.f);
  quit.button->onClick.Subscribe([&dialog] { dialog.QuitFromRejection(); });
  cv.rejectAccept = quit.label;
  cv.rejection = &rej;

  // All start inactive, and Update brings up the one the dialog names.
  gate.SetActive(false);
  terms.SetActive(false);
  rej.SetActive(false);
}

}  // namespace

void BuildStartUpScene(Scene& scene, const LoadingSetup& setup) {
  uipalette::UsePackaged();
  const UiArt& art = UiArt::Get();
  // The facilities that survive into the game scene.
  if (!LocalizationManager::Instance) scene.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
  // Each manager is created only if no instance exists yet, so building this scene again reuses
  // the one that stayed.
  if (!AnalyticsHandler::Instance) scene.CreateObject("AnalyticsHandler").AddComponent<AnalyticsHandler>();
  if (!InternetChecker::Instance) scene.CreateObject("InternetChecker").AddComponent<InternetChecker>();
  GameObject& pump = scene.CreateObject("Service Pump");
  pump.AddComponent<ServicePump>();
  GameObject::DontDestroyOnLoad(&pump);

  GameObject& cam = scene.CreateObject("Main Camera");
  auto& camera = cam.AddComponent<Camera>();
  camera.orthographicSize = Layout::kCameraSize;
  camera.backgroundColor = pal::Night;

  GameObject& root = scene.CreateObject("UI");
  root.AddComponent<UICanvas>().sortingOrder = 10;
  UIFlow& flow = root.AddComponent<UIFlow>();
  UIView& view = AddView(flow, root, kLoadingView);
  flow.SetStartView(kLoadingView);
  GameObject& v = view.gameObject();
  Backdrop(v, art);
  BuildLogo(v, kCentre, {0.f, -226.f});

  GameObject& handlerObject = scene.CreateObject("LoadingHandler");
  handlerObject.AddComponent<PrivacyHandler>();
  LoadingHandler& handler = handlerObject.AddComponent<LoadingHandler>();

  // The bar and its caption appear when the load begins.
  GameObject& bar = Node(v, "Loading", kCentre, {0.f, 200.f}, {420.f, 120.f});
  handler.tAnimPlayer = &Text(bar, "Caption", kCentre, {0.f, -34.f}, {420.f, 50.f}, 32.f, pal::Text, true);
  Box(bar, "Track", kCentre, {0.f, 24.f}, {400.f, 30.f}, Color{0.f, 0.f, 0.f, 0.35f}, 15.f);
  // Four units smaller than the track on every side, so the track shows as a rim. It fills
  // horizontally from zero.
  UIImage& fill = Box(bar, "Fill", kCentre, {0.f, 24.f}, {392.f, 22.f}, pal::Gold, 11.f);
  fill.fillMethod = UIImage::FillMethod::Horizontal;
  fill.SetFillAmount(0.f);
  handler.img_Loading = &fill;
  // The handler gets the bar in its list, and the bar is also switched off here, so it is hidden
  // before the handler first runs.
  handler.objectsToHideInitially.push_back(&bar);
  bar.SetActive(false);

  // The language buttons.
  const SpritePtr flags[4] = {art.flagEN, art.flagES, art.flagDE, art.flagFR};
  for (int i = 0; i < 4; ++i) {
    // The centres fall at -171, -57, 57 and 171, even about the middle, with 18 units between the
    // 96-wide buttons.
    Button b = MakeButton(v, loading::kFlag[i], kBottom, {-171.f + 114.f * static_cast<float>(i), -120.f}, {96.f, 76.f},
                          pal::Slate, pal::SlateLip, 0.f, pal::Text, flags[i]);
    // The index doubles as the locale number, so kFlag, flags and the handler's locales must keep
    // one order.
    b.button->onClick.Subscribe([&handler, i] { handler.GUI_SelectLocale(i); });
    handler.flagButtons.push_back(b.button);
  }

  Services* services = Services::Current();
  // With no services, or a consent service of another type, the cast yields null and no consent
  // panels are built.
  if (auto* dialog = services ? dynamic_cast<AgeGateDialog*>(&services->consent()) : nullptr) {
    // Sits on the UI root rather than on a panel, so it keeps updating while the panels are
    // inactive.
    auto& cv = root.AddComponent<ConsentView>();
    cv.answer = setup.answer;
    BuildConsent(v, *dialog, cv);
  }
}

}  // namespace zuno::app
