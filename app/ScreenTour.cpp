#include "app/ScreenTour.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <set>
#include <utility>

#include "app/AutoPlayer.h"
#include "app/GameScene.h"
#include "app/LoadingScene.h"
#include "app/Screens.h"
#include "app/ServiceSetup.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/tutorial/TutorialManager.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIPopup.h"
#include "engine/ui/UIView.h"
#include "game/balls/BallPool.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/runtime/GameRuntime.h"
#include "game/core/Playfield.h"
#include "game/localization/LocalizationManager.h"
#include "game/board/BrickLook.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GUI_Handler.h"
#include "game/screens/TutorialHandler.h"
#include "game/services/AgeGateDialog.h"

namespace zuno::app {

namespace {

// The stop a tutorial's stage makes: one for the pointer, and one more for each of the keys and
// a controller where the stage is worded for them.
std::string TutorialStop(std::string_view tutorial, int stage, std::string_view text, InputKind controls) {
  std::string name = "tutorial_" + std::string(tutorial) + "_" + std::to_string(stage);
  TutorialHandler* th = TutorialHandler::Instance;
  if (th && th->HasWordingFor(text, controls)) name += TutorialHandler::ControlsSuffix(controls);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name;
}

}  // namespace

void OpenedScreens::Watch() {
  UIFlow* flow = UIFlow::Current();
  // A new flow can take the address of the one it replaced, so the subscription, which ends
  // with its flow, tells a replaced flow apart.
  if (flow != flow_ || !opened_.Active()) {
    flow_ = flow;
    opened_ =
        flow_ ? flow_->onOpened.Listen([this](const std::string& id) { pending_.push_back(id); }) : Subscription();
  }
  TutorialManager* tm = TutorialHandler::Instance ? TutorialHandler::Instance->tmManager : nullptr;
  if (tm == tutorials_) return;
  tutorials_ = tm;
  if (tm)
    stages_ = tm->onStageStarted.Listen([this, tm](int tutorial, int stage) {
      const Tutorial& t = tm->tutorials[static_cast<size_t>(tutorial)];
      std::string name = TutorialStop(t.name, stage, t.stages[static_cast<size_t>(stage)].text, Input::lastKind());
      pending_.push_back(std::move(name));
    });
}

std::vector<std::string> OpenedScreens::Take() { return std::exchange(pending_, {}); }

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr long kPassFrameCap = 60 * 60 * 20;  // twenty minutes of play: a pass that never ends
constexpr int kOpenTimeoutFrames = 240;
constexpr int kSettleFrames = 3;
constexpr int kRestTimeoutFrames = 120;
constexpr BirthDate kAdult{2000, 1, 1};
constexpr LANGUAGES kLanguages[] = {LANGUAGES::EN, LANGUAGES::ES, LANGUAGES::DE, LANGUAGES::FR};

// A save folder of its own for each pass, so that every pass is a first start.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuno-tour-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// Something to open directly, and the stop it should bring.
struct Opening {
  std::string stop;
  std::function<void()> open;
  bool announced = true;  // the flow or the tutorials tell when it has opened; else it is there at once
};

class Pass {
 public:
  Pass(const TourOptions& options, LANGUAGES language, bool first, std::set<std::pair<std::string, LANGUAGES>>& seen)
      : o_(options), language_(language), first_(first), seen_(seen) {}

  void BeforeFrame(SceneManager& scenes) {
    screens_.Watch();
    // Nobody presses anything while a stop waits to be looked at.
    if (Waiting()) return;
    Scene* active = scenes.active();
    const bool inGame = active && active->name() == "Game";
    if (!inGame) {
      if (!active || !AnswerConsent(*active)) CollectLooseViews(scenes);
      for (std::string& s : screens_.Take()) Stop(std::move(s));
      return;
    }
    if (phase_ == Phase::StartUp) phase_ = first_ && o_.turns > 0 ? Phase::Play : Phase::Openings;
    if (phase_ == Phase::Play) {
      CollectLooseViews(scenes);
      for (std::string& s : screens_.Take()) Stop(std::move(s));
      Play();
      return;
    }
    if (phase_ == Phase::Openings) Openings();
  }

  // The stops due, once the frame is drawn and nothing is coming or going: a text caught in a
  // fade is not what the player reads.
  void AfterFrame(SceneManager& scenes) {
    if (due_.empty()) return;
    if (!AtRest(scenes) && ++restWait_ < kRestTimeoutFrames) return;
    restWait_ = 0;
    for (const TourStop& stop : due_) o_.visit(stop, scenes);
    due_.clear();
  }
  bool Waiting() const { return !due_.empty(); }

  bool Done() const { return phase_ == Phase::Done; }
  const std::string& failure() const { return failure_; }

 private:
  enum class Phase { StartUp, Play, Openings, Done };

  static bool AtRest(SceneManager& scenes) {
    bool rest = true;
    scenes.ForEachScene([&rest](Scene& scene) {
      for (const auto& object : scene.objects()) {
        if (!rest) return;
        if (object->destroyed() || !object->activeInHierarchy()) continue;
        const UIView* view = object->GetComponent<UIView>();
        if (view && (view->state() == UIView::State::Showing || view->state() == UIView::State::Hiding)) rest = false;
      }
    });
    return rest;
  }

  LANGUAGES Current() const {
    return LocalizationManager::Instance ? static_cast<LANGUAGES>(LocalizationManager::Instance->GetLang()) : language_;
  }

  // A screen has come to rest: it is looked at once per language.
  void Stop(std::string screen) {
    const LANGUAGES lang = Current();
    if (!seen_.emplace(screen, lang).second) return;
    due_.push_back(TourStop{std::move(screen), lang});
  }

  // Panels outside the flow (the consent dialog's, the advert): stops once they rest.
  void CollectLooseViews(SceneManager& scenes) {
    scenes.ForEachScene([this](Scene& scene) {
      for (const auto& object : scene.objects()) {
        if (object->destroyed() || !object->activeInHierarchy()) continue;
        UIView* view = object->GetComponent<UIView>();
        if (!view || view->flow() || dynamic_cast<UIPopup*>(view)) continue;
        if (view->state() != UIView::State::Shown || view->animationProgress() < 1.f) continue;
        std::string name = view->id.empty() ? object->name() : view->id;
        for (char& ch : name) ch = ch == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        Stop(std::move(name));
      }
    });
  }

  // The tour types an adult's birth date, so that the age gate is looked at as a player sees it
  // before accepting (Accept live); it accepts once the gate was looked at, and the terms too.
  // True in the frame it typed: the gate is looked at from the next.
  bool AnswerConsent(Scene& scene) {
    ConsentView* cv = scene.FindObjectOfType<ConsentView>();
    if (!cv || !cv->dialog) return false;
    auto rests = [](const UIView* v) {
      return v && v->state() == UIView::State::Shown && v->animationProgress() >= 1.f;
    };
    if (rests(cv->ageGateView) && !typed_) {
      typed_ = true;
      BirthDatePicker& picker = cv->dialog->picker();
      picker.Focus(BirthDatePicker::Field::Day);
      for (const int d : {kAdult.day / 10, kAdult.day % 10, kAdult.month / 10, kAdult.month % 10, kAdult.year / 1000,
                          kAdult.year / 100 % 10, kAdult.year / 10 % 10, kAdult.year % 10})
        picker.Type(d);
      return true;
    }
    if (rests(cv->ageGateView) && !cv->answer && seen_.count({"age_gate", language_})) cv->answer = kAdult;
    if (rests(cv->termsView) && termsFrames_++ > kSettleFrames)
      if (UIFlow* flow = UIFlow::Current()) flow->PressButton(loading::kTermsAccept);
    return false;
  }

  void Play() {
    BallPool* balls = BallPool::Instance;
    if (!balls || balls->TurnsEnded() < o_.turns) {
      player_.BeforeFrame();
      return;
    }
    if (++settle_ > 120) phase_ = Phase::Openings;
  }

  void PlanOpenings() {
    planned_ = true;
    if (LocalizationManager* lm = LocalizationManager::Instance)
      for (int i = 0; i < 4 && lm->GetLang() != static_cast<int>(language_); ++i) lm->NextLanguage();
    UIFlow* flow = UIFlow::Current();
    if (!flow) return;
    auto unseen = [this](const std::string& stop) { return !seen_.count({stop, language_}); };
    for (UIView* view : flow->views()) {
      const std::string id = view->id;
      if (!unseen(id)) continue;
      // The pause view is filled as the game pauses: it is opened as a player opens it.
      if (id == ui::kPause)
        openings_.push_back({id, [flow] {
                               flow->ShowView(ui::kGameplay, true);
                               // Before the first skin the button is not offered yet: the game is paused
                               // as the button would, and the view shown.
                               if (flow->PressButton(ui::kHudPause)) return;
                               if (GUI_Handler* gui = GUI_Handler::Instance) gui->GUI_OnPause();
                               flow->ShowView(ui::kPause, true);
                             }});
      else
        openings_.push_back({id, [flow, id] { flow->ShowView(id, true); }});
    }
    for (const std::string& name : flow->PopupNames()) {
      if (!unseen(name)) continue;
      openings_.push_back({name, [this, flow, name] {
                             if (UIPopup* popup = flow->GetPopup(name)) {
                               flow->ShowPopup(popup, true);
                               popup_ = popup;
                             }
                           }});
    }
    TutorialHandler* th = TutorialHandler::Instance;
    TutorialManager* tm = th ? th->tmManager : nullptr;
    if (tm) {
      tm->SetLanguage(static_cast<int>(language_));
      // Every stage as a pointer player sees it, then the stages worded for the keys and for a
      // controller as those players see them.
      for (const InputKind controls : {InputKind::Pointer, InputKind::Keyboard, InputKind::Controller}) {
        for (size_t t = 0; t < tm->tutorials.size(); ++t) {
          for (size_t s = 0; s < tm->tutorials[t].stages.size(); ++s) {
            const TutorialStage& stage = tm->tutorials[t].stages[s];
            if (controls != InputKind::Pointer && !th->HasWordingFor(stage.text, controls)) continue;
            const std::string stop = TutorialStop(tm->tutorials[t].name, static_cast<int>(s), stage.text, controls);
            if (!unseen(stop)) continue;
            openings_.push_back({stop, [this, tm, t, s, controls] {
                                   const int ti = static_cast<int>(t), si = static_cast<int>(s);
                                   Input::SetLastKind(controls);
                                   if (tm->IsPlaying() && tm->activeTutorialIndex() == ti &&
                                       tm->activeStageIndex() == si - 1) {
                                     tm->NextStage();
                                     return;
                                   }
                                   tm->SetLanguage(static_cast<int>(language_));
                                   tm->StartTutorial(ti);
                                   for (int k = 0; k < si; ++k) tm->NextStage();
                                 }});
          }
        }
      }
    }
    if (first_ && o_.brickPoints > 0) PlanBricks(*flow);
  }

  // Every number of bricks, a board at a time, in the standard palette and then the
  // high-contrast one.
  void PlanBricks(UIFlow& flow) {
    constexpr int kRows = 8;  // clear of the ball count at the launch line
    constexpr int kPage = Playfield::kColumns * kRows;
    for (const bool high : {false, true}) {
      for (int from = 1; from <= o_.brickPoints; from += kPage) {
        const int to = std::min(o_.brickPoints, from + kPage - 1);
        std::string stop =
            std::string(high ? "bricks_high_contrast_" : "bricks_") + std::to_string(from) + "-" + std::to_string(to);
        openings_.push_back(
            {std::move(stop),
             [&flow, high, from, to] {
               if (TutorialHandler::Instance && TutorialHandler::Instance->tmManager)
                 TutorialHandler::Instance->tmManager->StopTutorial();
               flow.ShowView("gameplay", true);
               PlayerPrefsManager::SetHighContrastBricks(high);
               LevelBuilder* lb = LevelBuilder::Instance;
               if (!lb) return;
               for (LevelSquare* sq : lb->CachedSquares())
                 if (sq && sq->IsActive()) sq->OnSquareDestroyed();
               for (int hp = from; hp <= to; ++hp) {
                 const int i = hp - from;
                 LevelSquare* sq = lb->GetNewSquare();
                 if (!sq) return;
                 sq->SetPosition({Playfield::kOrigin.x + Playfield::kCell * static_cast<float>(i % Playfield::kColumns),
                                  Playfield::kRowRestY - Playfield::kCell * static_cast<float>(i / Playfield::kColumns),
                                  0.f});
                 sq->EnableBrick(hp, BRICK_TYPE::SQUARE);
               }
             },
             false});
      }
    }
  }

  void Openings() {
    if (!planned_) PlanOpenings();
    std::vector<std::string> opened = screens_.Take();
    if (!current_) {
      if (popup_) {
        popup_->Close(true);
        popup_ = nullptr;
      }
      if (openings_.empty()) {
        if (TutorialHandler::Instance && TutorialHandler::Instance->tmManager)
          TutorialHandler::Instance->tmManager->StopTutorial();
        phase_ = Phase::Done;
        return;
      }
      current_ = std::move(openings_.front());
      openings_.pop_front();
      waited_ = 0;
      current_->open();
      return;
    }
    ++waited_;
    const bool there = current_->announced ? std::find(opened.begin(), opened.end(), current_->stop) != opened.end()
                                           : waited_ >= kSettleFrames;
    if (there) {
      // Looked at in the language of the pass, whatever the screen did meanwhile.
      seen_.emplace(current_->stop, language_);
      due_.push_back(TourStop{current_->stop, language_});
      current_.reset();
    } else if (waited_ > kOpenTimeoutFrames) {
      failure_ = "the tour could not open " + current_->stop;
      phase_ = Phase::Done;
    }
  }

  const TourOptions& o_;
  LANGUAGES language_;
  bool first_;
  std::set<std::pair<std::string, LANGUAGES>>& seen_;
  Phase phase_ = Phase::StartUp;
  OpenedScreens screens_;
  AutoPlayer player_{o_.seed};
  std::vector<TourStop> due_;
  std::deque<Opening> openings_;
  std::optional<Opening> current_;
  UIPopup* popup_ = nullptr;
  bool planned_ = false;
  int waited_ = 0, settle_ = 0, termsFrames_ = 0, restWait_ = 0;
  bool typed_ = false;
  std::string failure_;
};

bool RunPass(const TourOptions& o, LANGUAGES language, bool first, std::set<std::pair<std::string, LANGUAGES>>& seen,
             std::string* why) {
  ScratchFolder save;
  if (save.path.empty()) {
    if (why) *why = "cannot make a scratch save folder";
    return false;
  }
  RuntimeOptions ro;
  ro.seed = o.seed;
  ro.screenWidth = o.width;
  ro.screenHeight = o.height;
  ro.persistentDataPath = save.path;
  if (!o.dataDir.empty()) ro.streamingAssetsPath = o.dataDir;
  ro.audio = AudioDevice::Backend::Silent;
  GameRuntime runtime(ro);
  InstallServices(runtime.services(), Application::streamingAssetsPath(), Application::persistentDataPath(), o.seed);
  // A player who chose this language at the first start.
  PlayerPrefsManager::SetLang(static_cast<int>(language));
  PlayerPrefsManager::SetSelectedLanguage();

  Engine& engine = runtime.engine();
  engine.scenes().Register(0, "Loading", [](Scene& s) { BuildStartUpScene(s, LoadingSetup{}); });
  engine.scenes().Register(1, "Game", [](Scene& s) { BuildGameScene(s); });
  engine.scenes().LoadScene(0);

  Pass pass(o, language, first, seen);
  FixedClock clock(kFrame);
  NoPresenter presenter;
  FrameHooks hooks;
  hooks.before = [&] { pass.BeforeFrame(engine.scenes()); };
  hooks.after = [&] { pass.AfterFrame(engine.scenes()); };
  hooks.done = [&](long frames) { return pass.Done() || frames >= kPassFrameCap; };
  RunFrameLoop(engine, clock, presenter, hooks);
  engine.ApplicationQuit();
  DataSerializer::OnApplicationQuit();
  engine.scenes().UnloadAll();
  if (!pass.Done() || !pass.failure().empty()) {
    static constexpr const char* kNames[] = {"EN", "ES", "DE", "FR"};
    if (why)
      *why = std::string(kNames[static_cast<int>(language)]) + ": " +
             (pass.failure().empty() ? std::string("the tour did not reach its end") : pass.failure());
    return false;
  }
  return true;
}

}  // namespace

bool RunScreenTour(const TourOptions& options, std::string* why) {
  std::set<std::pair<std::string, LANGUAGES>> seen;
  bool first = true;
  for (LANGUAGES language : kLanguages) {
    if (!RunPass(options, language, first, seen, why)) return false;
    first = false;
  }
  return true;
}

}  // namespace zuno::app
