/*
 * Connects the tutorial manager to the game. Awake gives the manager its text source and the named
 * actions it can call; OnEnable listens to the game and either forwards a notification as a named
 * event or starts or stops a tutorial. The starts all pass through StartTutorial, which parks the
 * number in waiting_ while an advert shows, and LateUpdate later releases it, stops a tutorial
 * whose views were left and keeps the star pointers in place. The first-star and challenge
 * tutorials are marked seen before they start, the other two when their bound action runs.
 */
#include "game/screens/TutorialHandler.h"

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/platform/BoundedRead.h"
#include "engine/platform/SystemLanguage.h"
#include "engine/render/Camera.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIFlow.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/services/AdsHandler.h"

namespace zuno {
namespace {

// Looked up at each use instead of being kept; the result is null when the pool or its ball is
// missing, so callers test it.
MainBall* LaunchBall() {
  BallPool* pool = BallPool::Required();
  return pool ? Wiring::Need(pool->mainBall, "BallPool.mainBall") : nullptr;
}

}  // namespace

bool TutorialHandler::HasSeenTutorial(std::string_view tutorialKey) {
  const std::string key(tutorialKey);
  // An absent key and a key that yields no boolean both count as not seen.
  return DataSerializer::HasKey(key) && DataSerializer::Load<bool>(key).value_or(false);
}

bool TutorialHandler::HasSeenFirstStartTutorial() const { return HasSeenTutorial(FirstTutorialKey); }
bool TutorialHandler::HasSeenGachaponTutorial() const { return HasSeenTutorial(FirstSkinKey); }
bool TutorialHandler::HasSeenChallengeTTutorial() const { return HasSeenTutorial(ChallengeTutorialKey); }

void TutorialHandler::Awake() {
  RegisterInstance(this);
  if (!tmManager) tmManager = GetComponent<TutorialManager>();
  if (!Wiring::Need(tmManager, "TutorialHandler.tmManager")) return;
  // Texts are asked for through this callback, so the manager needs no knowledge of the
  // localisation or of the wording variants per input device.
  tmManager->textSource = [this](std::string& out, std::string_view key, int language, InputKind controls) {
    TextInto(out, key, language, controls);
  };
  tmManager->Bind("GUI_SetHowToPlaySeen", [this] { GUI_SetHowToPlaySeen(); });
  tmManager->Bind("GUI_SetGachaponSeen", [this] { GUI_SetGachaponSeen(); });
  // The whole string is just a name: "(true)" is not parsed as an argument, which is why the true
  // and false forms are bound separately, each with its value fixed in the lambda.
  tmManager->Bind("MainBall.GUI_SetHowToPlay(true)", [] {
    if (MainBall* b = LaunchBall()) b->GUI_SetHowToPlay(true);
  });
  tmManager->Bind("MainBall.GUI_SetHowToPlay(false)", [] {
    if (MainBall* b = LaunchBall()) b->GUI_SetHowToPlay(false);
  });
  tmManager->Bind("MainBall.SetInputLock(true)", [] {
    if (MainBall* b = LaunchBall()) b->SetInputLock(true);
  });
  tmManager->Bind("MainBall.GUI_DelayedInputUnlock", [] {
    if (MainBall* b = LaunchBall()) b->GUI_DelayedInputUnlock();
  });
}

void TutorialHandler::OnEnable() {
  // Builds a listener that accepts and ignores whatever arguments a notification carries, so one
  // helper fits them all. It keeps only the pointer to the name, which must therefore outlive the
  // subscription, as the string constants passed below do.
  auto forward = [this](const char* name) {
    return [this, name](auto&&...) {
      if (tmManager) tmManager->RaiseEvent(name);
    };
  };
  if (BallPool* pool = BallPool::Required()) {
    WhileEnabled(pool->onShot.Listen(forward(kShotEvent)));
    WhileEnabled(pool->onFirstLanding.Listen(forward(kFirstLandingEvent)));
    WhileEnabled(pool->onTurnEnded.Listen(forward(kTurnEndedEvent)));
  }
  if (LevelBuilder* builder = LevelBuilder::Required()) {
    WhileEnabled(builder->onBrickDestroyed.Listen(forward(kBrickDestroyedEvent)));
    WhileEnabled(builder->onCheckpoint.Listen(forward(kCheckpointEvent)));
    WhileEnabled(builder->onStarInNewRow.Listen([this](Transform& star) {
      if (!HasSeenFirstStartTutorial()) PlayFirstStarTutorial(star);
    }));
  }
  if (GameHandler* game = GameHandler::Required()) {
    // A tutorial of the screens before (the results) follows neither into a new run nor past
    // the run's end.
    WhileEnabled(game->onRunStarting.Listen([this] { StopTutorial(); }));
    WhileEnabled(game->onRunLost.Listen([this](State) { StopTutorial(); }));
    WhileEnabled(game->onFirstShotAwaited.Listen([this] {
      if (!HasSeenTutorial(FirstLaunchKey)) PlayHowToPlayTutorial();
    }));
  }
  WhileEnabled(PlayerPrefsManager::onStarsEarned().Listen(forward(kStarsEarnedEvent)));
  WhileEnabled(PlayerPrefsManager::onStarsSpent().Listen(forward(kStarsSpentEvent)));
}

void TutorialHandler::DeclareLinks(Links& links) { links.Reference("TutorialHandler.tmManager", tmManager); }

void TutorialHandler::OnDestroy() { UnregisterInstance(this); }

// Falls back to the same choice as the loading scene when there is no localisation manager: 1 for
// a Spanish system, otherwise 0.
int TutorialHandler::TutorialLanguage() {
  if (LocalizationManager::Instance) return LocalizationManager::Instance->GetLang();
  return SystemLanguageCode() == "es" ? 1 : 0;
}

// Only one tutorial can wait: a second request during an advert replaces the first and restarts
// the wait. A start that goes through clears waiting_ too, so an older request cannot follow it.
// The number kept in started_ lets KeepToItsViews recognise its own tutorial.
void TutorialHandler::StartTutorial(int number) {
  if (!tmManager) return;
  if (AdsHandler::IsAdvertShowing()) {
    waiting_ = number;
    advertGoneAt_ = -1;
    return;
  }
  waiting_ = -1;
  tmManager->SetLanguage(TutorialLanguage());
  tmManager->StartTutorial(number);
  started_ = number;
}

// A tutorial that lists no views may play anywhere, and without a UI flow there is nothing to
// check against, so both count as a match. An unknown number never does.
bool TutorialHandler::OnItsViews(int number) const {
  if (!tmManager || number < 0 || number >= static_cast<int>(tmManager->tutorials.size())) return false;
  const std::vector<std::string>& views = tmManager->tutorials[static_cast<size_t>(number)].views;
  const UIFlow* flow = UIFlow::Current();
  if (views.empty() || !flow) return true;
  const std::string& here = flow->CurrentViewId();
  for (const std::string& v : views)
    if (v == here) return true;
  return false;
}

void TutorialHandler::KeepToItsViews() {
  // The advert's picture goes in the frame after its close: the tutorial starts a frame later.
  if (waiting_ >= 0 && AdsHandler::IsAdvertShowing()) advertGoneAt_ = -1;
  else if (waiting_ >= 0 && advertGoneAt_ < 0) advertGoneAt_ = Time::frameCount();
  // If frame 100 is the first without an advert, advertGoneAt_ becomes 100 and the start comes in
  // frame 101. Another advert showing by then resets the mark, and the count begins anew.
  if (waiting_ >= 0 && advertGoneAt_ >= 0 && Time::frameCount() > advertGoneAt_) {
    const int number = waiting_;
    // Cleared before the view check, so a tutorial whose views were left is dropped for good
    // instead of being tried again each frame.
    waiting_ = -1;
    if (OnItsViews(number)) StartTutorial(number);
  }
  // The results' tutorial waits for a press on the results: left by another way (home, play
  // again), it would stay over the main menu or the run waiting for a button that is not there.
  if (tmManager && tmManager->IsPlaying() && tmManager->activeTutorialIndex() == started_ && !OnItsViews(started_))
    StopTutorial();
}

// Nothing is saved here: the flag is written by GUI_SetHowToPlaySeen, so a demonstration cut short
// before that action plays again the next time a first shot is awaited.
void TutorialHandler::PlayHowToPlayTutorial() {
  if (!HasSeenTutorial(FirstLaunchKey)) StartTutorial(HowToPlayTutorial);
}

bool TutorialHandler::IsTutorialPlaying() const { return tmManager && tmManager->IsPlaying(); }

// Starts whether or not the seen flag is set; the flag is not consulted here.
void TutorialHandler::PlayGachaponTutorial() { StartTutorial(GachaponTutorial); }

void TutorialHandler::PlayChallengeTutorial() {
  if (HasSeenTutorial(ChallengeTutorialKey)) return;
  // Saved before the start, so a tutorial that is then stopped, or dropped while waiting for an
  // advert, does not come back.
  DataSerializer::Save(std::string(ChallengeTutorialKey), true);
  StartTutorial(ChallengeTutorial);
}

void TutorialHandler::PlayFirstStarTutorial(Transform& star) {
  if (HasSeenTutorial(FirstTutorialKey)) return;
  DataSerializer::Save(std::string(FirstTutorialKey), true);
  if (!tmManager || tmManager->tutorials.empty() || tmManager->tutorials[FirstTutorial].stages.empty()) return;
  star_ = &star;
  // The pointers are placed before the start so that the first stage does not open with them at an
  // old position.
  PointAtStar();
  StartTutorial(FirstTutorial);
}

void TutorialHandler::PointAtStar() {
  if (!star_ || !tmManager || tmManager->tutorials.empty() || tmManager->tutorials[FirstTutorial].stages.empty())
    return;
  // Writes straight into the manager's stage data, so the first stage must keep its arrow at index
  // 0 and its hand at index 1.
  auto& pointers = tmManager->tutorials[FirstTutorial].stages[0].pointers;
  Camera* camera = Camera::main();
  UICanvas* canvas = tmManager->canvas();
  if (pointers.size() < 2 || !camera || !canvas) return;
  const glm::vec2 screen = camera->WorldToScreenPoint(star_->position());
  // Canvas y points down: "below" adds.
  const glm::vec2 point = canvas->ScreenToCanvas(screen) + glm::vec2(0.f, kStarPointerDrop);
  // For a star at canvas point (200, 300) the arrow goes to (200, 324) and the hand to (200, 474).
  pointers[0].customPosition = point;
  pointers[1].customPosition = point + glm::vec2(0.f, kSecondPointerDrop);
}

void TutorialHandler::LateUpdate() {
  // Comes first so that a tutorial stopped in this call also releases the star below, in the same
  // frame.
  KeepToItsViews();
  if (!star_) return;
  // The star's row slides into place after the tutorial has begun: the pointers go with it.
  if (tmManager && tmManager->IsPlaying() && tmManager->activeTutorialIndex() == FirstTutorial)
    PointAtStar();
  else
    star_ = nullptr;
}

void TutorialHandler::AdvanceTutorial() {
  if (tmManager && tmManager->IsPlaying()) tmManager->NextStage();
}

void TutorialHandler::StopTutorial() {
  // Cleared ahead of the playing check, so a tutorial still waiting for an advert is cancelled
  // even though nothing is on screen yet.
  waiting_ = -1;
  if (!tmManager || !tmManager->IsPlaying()) return;
  tmManager->StopTutorial();
  // A tutorial cut short never reaches the stage that unlocks the launch ball or ends its
  // demonstration: left locked, the next run could never shoot.
  if (MainBall* b = LaunchBall()) {
    b->SetInputLock(false);
    if (b->IsHowToPlayEnabled()) b->GUI_SetHowToPlay(false);
  }
}

void TutorialHandler::GUI_SetHowToPlaySeen() { DataSerializer::Save(std::string(FirstLaunchKey), true); }

void TutorialHandler::GUI_SetGachaponSeen() { DataSerializer::Save(std::string(FirstSkinKey), true); }

// Null means that the device has no wording of its own and the plain key applies, as for the
// pointer.
const char* TutorialHandler::ControlsSuffix(InputKind controls) {
  switch (controls) {
    case InputKind::Keyboard: return "_KEYS";
    case InputKind::Controller: return "_PAD";
    case InputKind::Pointer: break;
  }
  return nullptr;
}

bool TutorialHandler::HasWordingFor(std::string_view key, InputKind controls) {
  const char* suffix = ControlsSuffix(controls);
  if (!suffix || !tmManager) return false;
  variantKey_.assign(key).append(suffix);
  return FindText(variantKey_, tmManager->language()) != nullptr;
}

// With the keyboard, a key "HINT" is looked up as "HINT_KEYS" first, then as "HINT". If neither
// exists the output reads "Key Not Found [HINT]", which makes a missing entry visible on screen.
void TutorialHandler::TextInto(std::string& out, std::string_view key, int language, InputKind controls) {
  const std::string* text = nullptr;
  if (const char* suffix = ControlsSuffix(controls)) {
    variantKey_.assign(key).append(suffix);
    text = FindText(variantKey_, language);
  }
  if (!text) text = FindText(key, language);
  if (text)
    out.assign(*text);
  else
    out.assign("Key Not Found [").append(key).append("]");
}

// The returned pointer refers to text owned by the manager or by tables_, and is null for an
// unknown key; TextInto copies the text at once.
const std::string* TutorialHandler::FindText(std::string_view key, int language) {
  LocalizationManager* lm = LocalizationManager::Instance;
  if (lm && lm->GetLang() == language) return lm->FindText(key);
  // Without the manager (or in another language) the language file is read directly.
  auto [it, made] = tables_.try_emplace(language);
  // The table is inserted before the file is read, so each language is tried once. After a
  // failure, or for a language that is not configured, the empty table stays and later lookups
  // find nothing without touching the disk again.
  if (made) {
    const char* file =
        IsConfiguredLanguage(language) ? LocalizationManager::FileNameFor(static_cast<LANGUAGES>(language)) : nullptr;
    if (file) {
      std::string why;
      const std::optional<std::string> text =
          ReadWholeFile(Application::streamingAssetsPath() / file, LocalizationManager::kMaxLanguageFileBytes, &why);
      if (!text) {
        Log::Error("TutorialHandler: " + why);
      } else {
        // Entries are stored as they are read: if one lacks its key or value, those before it
        // remain usable and the rest are skipped. A repeated key keeps its last value.
        try {
          const nlohmann::json doc = nlohmann::json::parse(*text);
          for (const auto& item : doc.at("items"))
            it->second[item.at("key").get<std::string>()] = item.at("value").get<std::string>();
        } catch (const std::exception& e) {
          Log::Error(std::string("TutorialHandler: cannot read ") + file + ": " + e.what());
        }
      }
    }
  }
  const auto found = it->second.find(key);
  return found != it->second.end() ? &found->second : nullptr;
}

}  // namespace zuno
