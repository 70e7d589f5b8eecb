/*
 * Plays challenge levels by ticking the game engine frame by frame and feeding it pointer input,
 * and draws its screens to PNG files. Boot builds a fresh GameRuntime and waits for the menu;
 * Start goes on from there to a challenge whose ball can be shot. Play and Preview build on Start,
 * CatalogueShots on Boot. The engine is ticked only in Frames and RunUntil, so waiting for
 * anything means calling one of them. The game's state is reached through its global instances, so
 * Look, Shoot and RemainingHp need a successful Start first.
 */
#include "tools/levels/LevelPlayer.h"

#include <stdlib.h>

#include <cmath>
#include <glm/trigonometric.hpp>

#include "app/GameScene.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UIFlow.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/runtime/GameRuntime.h"
#include "game/save/DataSerializer.h"
#include "app/Screens.h"
#include "engine/ui/UIScrollView.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ChallengeLoader.h"
#include "game/screens/ChallengeSection.h"
#include "game/screens/ChallengeSections.h"
#include "game/screens/TutorialHandler.h"
#include "game/screens/UiEvents.h"

namespace zuno::tools {
namespace {

// Each tick advances the game by this fixed step whatever the real time, so 60 frames are one
// second of game time.
constexpr float kFrame = 1.f / 60.f;
constexpr float kVolleyLimit = 90.f;  // seconds of game time; a volley that long is stuck

}  // namespace

// Saves go to a new temporary folder, so playing here does not touch a player's own progress.
// mkdtemp replaces the X's in the pattern in place; if it fails, saveDir_ stays empty. Switching
// off console logging affects the whole process, not just this object.
LevelPlayer::LevelPlayer(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zuno-levels-XXXXXX").string();
  if (mkdtemp(pattern.data())) saveDir_ = pattern;
  Log::SetConsoleEnabled(false);
}

// The runtime goes first, so that nothing is still using the save folder when it is deleted. The
// error_code overload reports a failed deletion in ec instead of throwing a filesystem error out
// of the destructor. The empty check skips a folder that was never made.
LevelPlayer::~LevelPlayer() {
  runtime_.reset();
  std::error_code ec;
  if (!saveDir_.empty()) std::filesystem::remove_all(saveDir_, ec);
}

void LevelPlayer::Frames(int n) {
  for (int i = 0; i < n; ++i) runtime_->engine().Tick(kFrame);
}

// Ticks until the condition holds or the time is used up; 2 seconds allow at most 120 ticks. The
// condition is tested before each tick, so one that already holds costs no frame, and once more
// after the last tick, so one met on the final frame still counts.
bool LevelPlayer::RunUntil(const std::function<bool()>& done, float maxSeconds) {
  const int limit = static_cast<int>(std::ceil(maxSeconds / kFrame));
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    runtime_->engine().Tick(kFrame);
  }
  return done();
}

// Starts the game afresh and returns true once the menu is showing. The old runtime is destroyed
// before the new one is built, because the game's managers are process-wide and two must not
// overlap. The save folder is the same at every boot, so progress saved under one runtime can be
// read by the next. The first-launch flag and the language are stored before the scene loads,
// since the scene picks its opening view as it comes up.
bool LevelPlayer::Boot(int lang) {
  runtime_.reset();
  RuntimeOptions options;
  options.persistentDataPath = saveDir_;
  options.streamingAssetsPath = dataDir_;
  runtime_ = std::make_unique<GameRuntime>(options);
  // The player has been here before: the game opens on the menu, not on a first endless run.
  DataSerializer::Save(std::string(TutorialHandler::FirstLaunchKey), true);
  PlayerPrefsManager::SetLang(lang);
  runtime_->engine().scenes().Register(1, "Game", app::BuildGameScene);
  runtime_->engine().scenes().LoadScene(1);
  // Current() is tested before it is used, so frames without a UI flow just count as not there
  // yet.
  return RunUntil([] { return UIFlow::Current() && UIFlow::Current()->CurrentViewId() == "menu"; }, 2.f);
}

bool LevelPlayer::Start(int number) {
  if (!Boot(0)) return false;

  // As a player opens it from the catalogue.
  UIFlow::Current()->RaiseEvent(uiflow::geOnLoadLevel);
  LevelBuilder::Instance->LoadChallengeLevel(number);
  if (!RunUntil([] { return GameHandler::Instance->GetCurrentState() == State::CHALLENGE; }, 1.f)) return false;
  // The aim is hidden for a moment when the play view opens.
  Frames(75);
  // A level that opened but whose ball cannot be shot counts as a failed start, and Play then
  // returns with loaded still false.
  return BallPool::Instance->mainBall->CanShoot();
}

// Counts only active bricks that still have points; the other square types add nothing. Pass null
// for bricks when the sum alone is wanted.
int LevelPlayer::RemainingHp(int* bricks) const {
  int hp = 0, n = 0;
  for (const LevelSquare* s : LevelBuilder::Instance->CachedSquares())
    if (s->IsActive() && s->GetSquareType() == SQUARE_TYPE::BRICK && s->GetHP() > 0) {
      hp += s->GetHP();
      ++n;
    }
  if (bricks) *bricks = n;
  return hp;
}

// Copies the board into plain values, so a shooter holds no pointers into the game. Inactive and
// empty squares, bricks without points and collected bonuses are left out, as they may still be
// among the cached squares after they are gone.
Sight LevelPlayer::Look(int shot) const {
  Sight sight;
  sight.shot = shot;
  sight.triesLeft = ChallengeHandler::Instance->Tries();
  const glm::vec3 launch = BallPool::Instance->mainBall->GetPosition();
  sight.launch = {launch.x, launch.y};
  for (const LevelSquare* s : LevelBuilder::Instance->CachedSquares()) {
    if (!s->IsActive() || s->GetSquareType() == SQUARE_TYPE::NONE) continue;
    if (s->GetSquareType() == SQUARE_TYPE::BRICK && s->GetHP() <= 0) continue;
    if (s->GetSquareType() == SQUARE_TYPE::BONUS && s->IsBonusCollected()) continue;
    SeenSquare seen;
    const glm::vec3 p = s->GetPosition();
    seen.centre = {p.x, p.y};
    seen.type = s->GetSquareType();
    seen.shape = s->brickType;
    seen.ability = s->GetSquareType() == SQUARE_TYPE::ABILITY ? s->GetAbilityType() : -1;
    seen.hp = s->GetSquareType() == SQUARE_TYPE::BRICK ? s->GetHP() : 0;
    sight.squares.push_back(seen);
  }
  return sight;
}

// Aims by pressing at a point 1.5 world units from the ball along the angle: 90 degrees gives a
// point straight above it, 0 one to its right. The press and the release each get a frame of their
// own, so the engine sees both. The frame after the release matters to Play as well: RunUntil
// tests before it ticks, and could otherwise take the still unshot ball for a finished turn.
void LevelPlayer::Shoot(const Shot& shot) {
  Frames(shot.lateFrames);
  MainBall& ball = *BallPool::Instance->mainBall;
  const float r = glm::radians(shot.degrees);
  const glm::vec3 target = ball.GetPosition() + glm::vec3(std::cos(r), std::sin(r), 0.f) * 1.5f;
  const glm::vec2 screen = Camera::main()->WorldToScreenPoint(target);
  Input::PointerDown(screen);
  Frames(1);
  Input::PointerUp(screen);
  Frames(1);
}

// The shot number indexes the list: aims 80 and 95 with offset 0.5 are shot at 80.5 and 95.5, and
// the third request gets no value, which ends the attempt.
PlayOutcome LevelPlayer::Play(int number, const std::vector<float>& aims, float offset, int lateFrames) {
  return Play(number, [&](const Sight& sight) -> std::optional<Shot> {
    if (sight.shot >= static_cast<int>(aims.size())) return std::nullopt;
    return Shot{aims[static_cast<size_t>(sight.shot)] + offset, lateFrames};
  });
}

PlayOutcome LevelPlayer::Play(int number, const Shooter& shooter, int tries) {
  PlayOutcome out;
  if (!Start(number)) return out;
  out.loaded = true;
  ChallengeHandler& challenge = *ChallengeHandler::Instance;
  // This must follow Start, which sets the challenge up with the level's own tries.
  if (tries > 0) challenge.Setup(number, tries);
  // A win is seen as a rise of this counter above its value before the first shot, so earlier wins
  // do not count.
  const int winsBefore = challenge.Wins();
  for (;;) {
    if (GameHandler::Instance->GetCurrentState() != State::CHALLENGE || challenge.Tries() <= 0) break;
    // triesUsed is still the number of shots before this one, so the shooter sees 0 for the first.
    const std::optional<Shot> shot = shooter(Look(out.triesUsed));
    if (!shot) break;
    Shoot(*shot);
    ++out.triesUsed;
    // Until the board is cleared, or the turn has ended and the next shot can be taken (or the
    // tries are out).
    const bool ended = RunUntil(
        [&] {
          return challenge.Wins() > winsBefore || (!BallPool::Instance->IsTurnInProgress() &&
                                                   (BallPool::Instance->mainBall->CanShoot() ||
                                                    GameHandler::Instance->GetCurrentState() != State::CHALLENGE));
        },
        kVolleyLimit);
    // Out of time with neither a win nor a finished turn: the attempt ends here, and the board is
    // still measured below.
    if (!ended) {
      out.stalled = true;
      break;
    }
    if (challenge.Wins() > winsBefore) {
      out.won = true;
      out.triesLeft = challenge.Tries();
      out.score = challenge.LastScore();
      break;
    }
  }
  out.remainingHp = RemainingHp(&out.remainingBricks);
  return out;
}

bool LevelPlayer::Preview(int number, const std::filesystem::path& png, int width, int height) {
  if (!Start(number)) return false;
  return RenderSceneToPNG(runtime_->engine().scenes(), width, height, png.string());
}

// Boots twice: the first runtime is there to write the made-up progress, the second opens the game
// on it, so the screens show it from the start.
bool LevelPlayer::CatalogueShots(int lang, int hud, const std::filesystem::path& dir, int width, int height) {
  if (!Boot(lang)) return false;
  // Part of the way through: 1 ... 20 won with one to three stars, 21 open, 22 open to an
  // advert, the bonus section opened early.
  std::vector<ChallengeEntry> entries;
  for (int i = 1; i <= 120; ++i) entries.push_back({i, i <= 21 || i >= 103, i == 22, i <= 20});
  DataSerializer::Save(std::string(ChallengeLoader::keyChallengeEntries), entries);
  // The remainder varies the stars: challenge 1 gets 2, challenge 2 gets 3, challenge 3 gets 1,
  // and so on.
  for (int i = 1; i <= 20; ++i) DataSerializer::Save(ChallengeHandler::StarsKey(i), int32_t{1 + i % 3});
  // The tutorial of the catalogue has been seen.
  DataSerializer::Save(std::string(TutorialHandler::ChallengeTutorialKey), true);
  if (!Boot(lang)) return false;
  static constexpr const char* kNames[] = {"EN", "ES", "DE", "FR"};
  // The mask keeps the index within the four names.
  const std::string prefix = std::string(kNames[lang & 3]) + "-";
  int shot = 0;
  bool ok = true;
  auto draw = [&](const std::string& what) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d-", ++shot);
    // The drawing call stands before ok, so later pictures are still drawn after one has failed,
    // while the failure is kept.
    ok = RenderSceneToPNG(runtime_->engine().scenes(), width, height, (dir / (prefix + name + what + ".png")).string()) &&
         ok;
  };
  // Taken after the second Boot, as the flow of the first went with its runtime.
  UIFlow& flow = *UIFlow::Current();
  flow.PressButton(app::ui::kMenuChallenges);
  if (!RunUntil([&] { return flow.CurrentViewId() == app::ui::kChallenges; }, 2.f)) return false;
  Frames(60);
  const auto& sections = ChallengeLoader::Instance->challengeSections;
  for (size_t page = 0; page < sections.size(); ++page) {
    if (page > 0) {
      flow.PressButton(app::ui::kChallengesNext);
      Frames(60);
    }
    // Names are looked up by page number, so the ranges must be in the same order as the pages of
    // the catalogue.
    const std::string name = std::string(kChallengeSectionRanges[page].name);
    draw(name + "-top");
    if (UIScrollView* list = sections[page]->sectionScrollRect) {
      list->SetVerticalNormalizedPosition(0.f);
      Frames(30);
      draw(name + "-bottom");
      // Back to the top, so the list is not left at its end when the catalogue is shown again.
      list->SetVerticalNormalizedPosition(1.f);
    }
  }
  // A level file that cannot be read sends the player back here.
  const std::filesystem::path broken = dataDir_ / "Challenges" / "Level_21.lvl";
  std::error_code ec;
  const std::filesystem::path kept = saveDir_ / "Level_21.lvl";
  std::filesystem::copy_file(broken, kept, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) {
    std::filesystem::resize_file(broken, 5, ec);
    // One press fewer than there are pages leads from the last page back to the first.
    for (size_t page = 1; page < sections.size(); ++page) flow.PressButton(app::ui::kChallengesPrevious);
    Frames(60);
    flow.PressButton(std::string(app::ui::kChallengePrefix) + "21");
    Frames(90);
    draw("unreadable-level");
    std::filesystem::copy_file(kept, broken, std::filesystem::copy_options::overwrite_existing, ec);
  }
  // A challenge as it starts.
  flow.RaiseEvent(uiflow::geOnLoadLevel);
  LevelBuilder::Instance->LoadChallengeLevel(hud);
  if (!RunUntil([] { return GameHandler::Instance->GetCurrentState() == State::CHALLENGE; }, 1.f)) return false;
  Frames(90);
  draw("challenge-" + std::to_string(hud));
  return ok;
}

}  // namespace zuno::tools
