/*
 * Shows the house adverts: a banner strip and a full-screen advert whose texts come from a JSON
 * file. BuildAdvertOverlay makes the nodes once and hands them to an AdvertOverlay, whose Update
 * then follows the advertising service every frame. The service decides what is showing; the
 * overlay reports back that an advert was watched to its end or closed, and takes the screen down
 * when the service no longer shows a unit.
 */
#include "app/views/AdvertView.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/UiArt.h"
#include "app/views/Views.h"
#include "app/views/Widgets.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/platform/BoundedRead.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "game/localization/LocalizationManager.h"
#include "game/screens/ScreenText.h"
#include "game/services/HouseAdvertising.h"

namespace zuno::app {

namespace pal = uipalette;
using namespace views;

namespace {
// Labels are rewritten only when their text changes: the overlay runs every frame.
void Put(UILabel* label, const std::string& text) {
  if (label && label->text != text) label->SetText(text);
}

// The order is the language index used throughout: the labels, the texts of each creative and the
// number from Language() all follow it.
constexpr const char* kLanguages[4] = {"EN", "ES", "DE", "FR"};
// Read when drawn: the screens' colours may come from the data folder.
const Color& CreativeColour(int creative) {
  const Color* colours[3] = {&pal::Purple, &pal::Blue, &pal::Green};
  // Expects a creative of zero or more, which Update ensures. The colours repeat after three:
  // creative 4 gives 4 % 3 = 1, blue.
  return *colours[creative % 3];
}
// A few dozen short texts in four languages.
constexpr size_t kMaxFileBytes = size_t{1} << 20;

// A missing key or a value that isn't a string becomes an empty text. The key is looked for first
// because operator[] on a const object must not be given an absent one.
std::string Field(const nlohmann::json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}
}  // namespace

// When the file can't be read or parsed, the result has blank labels and no creatives, and the
// overlay can still run with it.
HouseAdvertTexts HouseAdvertTexts::Load(const std::filesystem::path& file) {
  HouseAdvertTexts t;
  std::string why;
  const auto text = ReadWholeFile(file, kMaxFileBytes, &why);
  if (!text) {
    Log::Warning("The house advert texts could not be read: " + why);
    return t;
  }
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    Log::Warning("The house advert texts could not be read from " + file.string() + ": not a JSON object");
    return t;
  }
  for (int l = 0; l < 4; ++l) {
    // value() returns a copy, which the reference keeps alive for the loop's body. A language left
    // out of the file gets an empty object, and so empty labels.
    const auto& labels = j.value("labels", nlohmann::json::object()).value(kLanguages[l], nlohmann::json::object());
    t.labels[l] = {Field(labels, "advert"), Field(labels, "rewardIn"), Field(labels, "rewarded"),
                   Field(labels, "close"), Field(labels, "banner")};
  }
  for (const auto& c : j.value("creatives", nlohmann::json::array())) {
    std::array<Creative, 4> creative;
    for (int l = 0; l < 4; ++l) {
      const auto& tr = c.value(kLanguages[l], nlohmann::json::object());
      creative[l] = {Field(tr, "title"), Field(tr, "body")};
    }
    t.creatives.push_back(creative);
  }
  return t;
}

int AdvertOverlay::Language() const {
  const int l = LocalizationManager::Instance ? LocalizationManager::Instance->GetLang() : 0;
  // An index outside the four languages falls back to 0, English, so it can be used on the text
  // arrays without another check.
  return l >= 0 && l < 4 ? l : 0;
}

float AdvertOverlay::remaining() const {
  return shown_ && rewarded_ && !paid_ ? std::max(0.f, kRewardedSeconds - elapsed_) : 0.f;
}

void AdvertOverlay::Close() {
  // Only tells the service. The screen stays up until an Update finds that Showing() returns null.
  if (house && shown_) house->ReportClosed();
}

// Goes through the button's own click, so it obeys the same rule as a player: during the first
// seconds of an interstitial it does nothing and returns false.
bool AdvertOverlay::PressClose() {
  if (!close || !close->IsInteractable()) return false;
  close->Click();
  return true;
}

void AdvertOverlay::Update() {
  if (!house) return;
  const int lang = Language();
  const HouseAdvertTexts::Labels& labels = texts.labels[lang];

  if (banner) {
    const bool on = house->ShownBanner() != nullptr;
    banner->SetActive(on);
    if (on) Put(bannerText, labels.banner);
  }

  AdUnit* unit = house->Showing();
  if (!unit) {
    // Done only on the change from shown to not shown, not on every frame without an advert.
    if (shown_ && screenView) ShowWhile(*screenView, false);
    shown_ = false;
    return;
  }
  // Runs once as an advert appears: the kind is remembered, the clock starts from zero and the
  // texts are set.
  if (!shown_) {
    shown_ = true;
    rewarded_ = unit->format() == AdFormat::Rewarded;
    paid_ = false;
    elapsed_ = 0.f;
    if (screenView) ShowWhile(*screenView, true);
    const size_t n = texts.creatives.size();
    const int creative = unit->creative() < 0 ? 0 : unit->creative();
    if (n > 0) {
      // Wraps round the available texts, so creative 5 with three of them uses index 2. With none
      // loaded, the title and body are left as they are.
      const auto& c = texts.creatives[static_cast<size_t>(creative) % n][static_cast<size_t>(lang)];
      if (title) title->SetText(c.title);
      if (body) body->SetText(c.body);
    }
    if (art) art->SetColor(CreativeColour(creative));
    if (badge) badge->SetText(labels.advert);
    // No real countdown value is -1, so the first one is always written.
    shownSeconds_ = -1;
  }
  // Unscaled time, so the advert's clock doesn't depend on the game's time scale.
  elapsed_ += Time::unscaledDeltaTime();
  if (rewarded_ && !paid_ && elapsed_ >= kRewardedSeconds) {
    // Set before the report, so each showing reports the full watch once at most.
    paid_ = true;
    house->ReportWatchedToEnd();
  }
  if (rewarded_ && !paid_) {
    // Rounded up, so 4.2 seconds left reads as 5 and the count never shows 0 while the reward is
    // still pending. The text is formatted only when the whole number changes.
    const int seconds = static_cast<int>(std::ceil(remaining()));
    if (seconds != shownSeconds_) {
      shownSeconds_ = seconds;
      Put(countdown, FormatText(labels.rewardIn, seconds));
    }
  } else {
    // An interstitial gets an empty text, which also clears what a rewarded advert left there
    // before.
    Put(countdown, rewarded_ ? labels.rewarded : std::string());
  }
  // An interstitial can be closed after a few seconds; a rewarded one at any time.
  const bool closable = rewarded_ || elapsed_ >= kInterstitialCloseDelay;
  if (close) {
    close->gameObject().SetActive(closable);
    close->SetInteractable(closable);
  }
  Put(closeLabel, labels.close);
}

AdvertOverlay& BuildAdvertOverlay(views::ViewContext& c, HouseAdvertising& house, const std::filesystem::path& texts) {
  GameObject& root = Full(c.canvas, "Adverts");
  // An advert is drawn over everything the game shows, the popups included: one opened from a
  // popup (more tries for an advert) would otherwise sit under that popup's veil, its close
  // button out of reach.
  root.GetComponent<RectTransform>()->sortOrder = std::numeric_limits<int>::max();
  // The component sits on the root, which stays active, while the banner and the screen below it
  // start switched off and are turned on by Update. It keeps a pointer to `house`, which must
  // therefore outlive it.
  auto& overlay = root.AddComponent<AdvertOverlay>();
  overlay.house = &house;
  overlay.texts = HouseAdvertTexts::Load(texts);

  // The banner: a strip at the bottom, over the menu.
  GameObject& banner = Node(root, "Banner", kBottom, {0.f, -40.f}, {468.f, 72.f});
  Box(banner, "Face", kCentre, {0.f, 0.f}, {468.f, 72.f}, pal::Purple, 12.f);
  Icon(banner, "Icon", c.art.crown, {-196.f, 0.f}, 44.f, pal::Gold);
  overlay.bannerText = &Text(banner, "Text", kCentre, {26.f, 0.f}, {380.f, 60.f}, 26.f, pal::Text, true);
  overlay.banner = &banner;
  banner.SetActive(false);

  // The full-screen advert.
  GameObject& screen = Full(root, "Screen");
  auto& back = Full(screen, "Back", 4.f).AddComponent<UIImage>(Color{0.05f, 0.05f, 0.12f, 0.97f});
  // Takes the presses that miss the advert's own button, so they don't reach the game underneath.
  back.raycastTarget = true;
  overlay.badge = &Text(screen, "Badge", kTopLeft, {70.f, 44.f}, {120.f, 40.f}, 22.f, pal::Muted, true);
  GameObject& card = Panel(screen, "Card", {0.f, -40.f}, {470.f, 700.f}, pal::Panel);
  overlay.art = &Box(card, "Art", kCentre, {0.f, -170.f}, {380.f, 260.f}, pal::Purple, 28.f);
  Icon(card, "Star", c.game.starIcon, {0.f, -170.f}, 140.f, pal::Gold);
  overlay.title = &Text(card, "Title", kCentre, {0.f, 20.f}, {430.f, 70.f}, 44.f, pal::Gold, true);
  overlay.body =
      &Text(card, "Body", kCentre, {0.f, 140.f}, {420.f, 160.f}, 28.f, pal::Text, false, TextAlignment::Center, true);
  overlay.countdown = &Text(screen, "Countdown", kBottom, {0.f, -250.f}, {480.f, 50.f}, 30.f, pal::Text, true);
  Button close =
      MakeButton(screen, ui::kAdvertClose, kBottom, {0.f, -150.f}, {300.f, 86.f}, pal::Slate, pal::SlateLip, 32.f);
  close.button->onClick.Subscribe([&overlay] { overlay.Close(); });
  overlay.close = close.button;
  overlay.closeLabel = close.label;
  overlay.screen = &screen;
  overlay.screenView = &LooseDialog(screen, card);
  screen.SetActive(false);
  return overlay;
}

}  // namespace zuno::app
