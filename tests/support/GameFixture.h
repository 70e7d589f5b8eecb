#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameScene.h"
#include "app/Layout.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Camera.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/tutorial/TutorialManager.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/balls/SplitBallsHandler.h"
#include "game/board/GameHandler.h"
#include "game/board/GameOverAlert.h"
#include "game/board/LevelBuilder.h"
#include "game/board/LevelSquare.h"
#include "game/runtime/GameRuntime.h"
#include "game/core/PlayStats.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/TutorialHandler.h"

namespace zuno::test {

// The program's game scene on a private data folder: silent audio, a fixed seed, the stored
// data of this test only. Boot() is a launch of the program on what is stored; SetUp boots
// once on an empty folder, and a test that seeds the store first boots again.
class GameTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;
  using Layout = app::Layout;

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuno-game-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Boot();
  }

  void TearDown() override {
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A fresh launch: the running game goes with its runtime, a new runtime reads both stores
  // back from disk and the game scene is built; play begins one frame after its first frame.
  void Boot(uint64_t seed = 1) {
    runtime_.reset();
    runtime_ = std::make_unique<GameRuntime>(Options(seed));
    // The star tutorial would stop the first shot after a star row, whenever the seed brings one.
    if (!playStarTutorial) DataSerializer::Save(std::string(TutorialHandler::FirstTutorialKey), true);
    BringUp(seed);
  }
  // What comes up on the new runtime: the game scene alone, behind the fake services. A fixture
  // that plays the program's whole start-up puts its providers and scenes in place here.
  virtual void BringUp(uint64_t /*seed*/) {
    engine().scenes().Register(1, "Game", app::BuildGameScene);
    engine().scenes().LoadScene(1);
  }
  // The program's runtime on this test's data folder, with silent audio.
  RuntimeOptions Options(uint64_t seed = 1) const {
    RuntimeOptions o;
    o.seed = seed;
    o.persistentDataPath = dir_;
    o.streamingAssetsPath = ZUNO_SOURCE_DIR "/data";
    o.audio = AudioDevice::Backend::Silent;
    return o;
  }

  // Boots and runs until the first board of the run is in place and saved. A first launch starts
  // the how-to-play tutorial, which these tests dismiss at once.
  void StartRun(uint64_t seed = 1) {
    Boot(seed);
    ASSERT_TRUE(RunUntil([] { return GameHandler::Instance->GetCurrentState() == State::GAMEPLAY; }, 0.5f));
    DismissTutorial();
    ASSERT_TRUE(Settle());
  }
  // Stops the tutorial that plays and waits out the short lock on the shot that it leaves.
  void DismissTutorial() {
    if (!TutorialHandler::Instance || !TutorialHandler::Instance->tmManager->IsPlaying()) return;
    TutorialHandler::Instance->StopTutorial();
    Seconds(0.3f);
  }
  // Tests of the tutorials set this before they boot.
  bool playStarTutorial = false;

  // Forgets everything stored, as a new install would, and leaves a runtime without a scene on
  // the empty folder, where a test may store what the install holds; Boot or StartRun follows.
  void WipeStore() {
    runtime_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(entry.path());
    runtime_ = std::make_unique<GameRuntime>(Options());
  }
  void FreshRun(uint64_t seed = 1) {
    WipeStore();
    StartRun(seed);
  }

  Engine& engine() { return runtime_->engine(); }
  GameRuntime& runtime() { return *runtime_; }
  GameHandler& Handler() { return *GameHandler::Instance; }
  LevelBuilder& Builder() { return *LevelBuilder::Instance; }
  BallPool& Pool() { return *BallPool::Instance; }
  MainBall& Main() { return *BallPool::Instance->mainBall; }
  SplitBallsHandler& Splits() { return *SplitBallsHandler::Instance; }
  State CurrentState() { return Handler().GetCurrentState(); }

  // Whole frames of 1/60 s unless told otherwise. Fewer, longer frames run the same fixed
  // physics steps; only per-frame work gets coarser.
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine().Tick(dt);
  }
  void Seconds(float s, float dt = kFrame) { Frames(static_cast<int>(std::lround(s / dt)), dt); }
  // Frames until `done` holds (checked before each frame); false if `maxSeconds` pass first.
  bool RunUntil(const std::function<bool()>& done, float maxSeconds, float dt = kFrame) {
    const int limit = static_cast<int>(std::ceil(maxSeconds / dt));
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine().Tick(dt);
    }
    return done();
  }

  bool AnySliding() { return Builder().IsBoardMoving(); }
  // Runs until no square slides, no volley is in the air and the pending board save is done.
  bool Settle(float maxSeconds = 3.f) {
    return RunUntil([this] { return !AnySliding() && !Builder().IsSavePending() && !Pool().IsTurnInProgress(); },
                    maxSeconds);
  }
  // Runs until the volley in the air has ended its turn.
  bool FinishTurn(float maxSeconds = 30.f, float dt = kFrame) {
    return RunUntil([this] { return !Pool().IsTurnInProgress(); }, maxSeconds, dt);
  }

  // --- Pointer --------------------------------------------------------------------------------
  static glm::vec2 ScreenAt(const glm::vec3& world) { return Camera::main()->WorldToScreenPoint(world); }
  void Press(const glm::vec3& world) {
    Input::PointerDown(ScreenAt(world));
    Frames(1);
  }
  void Release(const glm::vec3& world) {
    Input::PointerUp(ScreenAt(world));
    Frames(1);
  }
  // Aims at a world point and lets go, as a finger would.
  void AimAndShoot(const glm::vec3& world) {
    Press(world);
    Release(world);
  }
  // Shoots along `degrees` from the launch ball, through a point inside the aiming band.
  void ShootAtAngle(float degrees) {
    const glm::vec3 from = Main().GetPosition();
    const float r = glm::radians(degrees);
    AimAndShoot(from + glm::vec3(std::cos(r), std::sin(r), 0.f) * 1.5f);
  }

  // --- Board ----------------------------------------------------------------------------------
  static float ColumnX(int column) { return Layout::kOrigin.x + Layout::kCell * static_cast<float>(column); }
  // Row 0 is where a new row comes to rest; row 8 is the lowest row that does not end the run.
  static float RowY(int row) { return Layout::kRowRestY - Layout::kCell * static_cast<float>(row); }

  // Puts a square of the given content at a world point, as the builder would; `value` is the
  // brick's points or the ability type.
  LevelSquare& Place(SQUARE_TYPE type, glm::vec2 at, int value = 1, BRICK_TYPE brickType = BRICK_TYPE::SQUARE) {
    LevelSquare* s = Builder().GetNewSquare();
    s->SetPosition({at.x, at.y, 0.f});
    switch (type) {
      case SQUARE_TYPE::BRICK: s->EnableBrick(value, brickType); break;
      case SQUARE_TYPE::BONUS: s->EnableBonus(); break;
      case SQUARE_TYPE::STAR: s->EnableStar(); break;
      case SQUARE_TYPE::ABILITY: s->EnableAbility(value); break;
      case SQUARE_TYPE::NONE: break;
    }
    return *s;
  }
  LevelSquare& PlaceAt(SQUARE_TYPE type, int column, int row, int value = 1,
                       BRICK_TYPE brickType = BRICK_TYPE::SQUARE) {
    return Place(type, {ColumnX(column), RowY(row)}, value, brickType);
  }
  // Removes every square in play, leaving the level counter alone.
  void ClearBoard() {
    for (LevelSquare* s : Builder().GetLevelSquares())
      if (s->IsActive()) s->OnSquareDestroyed();
  }
  std::vector<LevelSquare*> Live(std::optional<SQUARE_TYPE> type = std::nullopt) {
    std::vector<LevelSquare*> out;
    for (LevelSquare* s : Builder().CachedSquares())
      if (s->IsActive() && (!type || s->GetSquareType() == *type)) out.push_back(s);
    return out;
  }

  // --- Store ----------------------------------------------------------------------------------
  static std::string StoredBoard() { return PlayerPrefs::GetString(PlayerPrefsManager::LEVEL_SAVE_KEY, ""); }
  const std::filesystem::path& DataDir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<GameRuntime> runtime_;
};

}  // namespace zuno::test
