#include "game/board/LevelBuilder.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/platform/BoundedRead.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/TextRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/balls/BallPool.h"
#include "game/board/Brick.h"
#include "game/board/ChallengeLevel.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelSquare.h"
#include "game/board/PlayRules.h"
#include "game/board/SquarePool.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/PlayerPrefsManager.h"

namespace zuno {

void LevelBuilder::Awake() {
  RegisterInstance(this);
  cachedSquares.clear();
  squarePool = GetComponent<SquarePool>();
  // Every square of a full board listens for new rows, and so does its pickup; every brick for
  // the lasers.
  onNewRowReady.Reserve(2 * Playfield::kMostSquares + 16);
  onLaserActivated.Reserve(Playfield::kMostSquares);
}

void LevelBuilder::Start() {
  ResolveLinks();
  rowDistribution.fill(SquareType::EMPTY);
  // A palette chosen in the settings shows on the bricks already on the board.
  WhileEnabled(PlayerPrefsManager::onBrickPaletteChanged().Listen([this](bool) {
    for (LevelSquare* square : cachedSquares)
      if (square && square->IsActive() && square->GetSquareType() == SQUARE_TYPE::BRICK)
        if (Brick* brick = square->brickChildren[static_cast<size_t>(square->brickType)]) brick->SetBrickColor();
  }));
}

void LevelBuilder::OnDestroy() { UnregisterInstance(this); }

void LevelBuilder::SetRowDistribution() {
  int a = Random::Range(0, kBoardColumns);
  const int b = Random::Range(0, kBoardColumns);
  if (currentRow % 10 == 0) {
    rowDistribution.fill(SquareType::BRICK);  // a full row: no pickups
    return;
  }
  for (auto& cell : rowDistribution) cell = Random::Range(0, 2) == 1 ? SquareType::BRICK : SquareType::EMPTY;
  if (currentRow >= 11) {
    if (Random::Range(0, 4) == 1) {
      int s = a;
      if (a == b) {
        do {
          s = Random::Range(0, kBoardColumns);
        } while (s == a);
      }
      rowDistribution[static_cast<size_t>(s)] = SquareType::STAR;
      starInNewRow = true;
      a = s;
    }
    if (Random::Range(0, 3) == 1) {
      int cell = 0;
      do {
        cell = Random::Range(0, kBoardColumns);
      } while (cell == b || cell == a);
      rowDistribution[static_cast<size_t>(cell)] = SquareType::ABILITY;
    }
  }
  rowDistribution[static_cast<size_t>(b)] = SquareType::BONUS;
}

LevelSquare* LevelBuilder::GetNewSquare() {
  if (!squarePool) return nullptr;
  LevelSquare* square = squarePool->Get();
  if (!square) return nullptr;
  square->SetPool(squarePool);
  if (std::find(cachedSquares.begin(), cachedSquares.end(), square) == cachedSquares.end())
    cachedSquares.push_back(square);
  square->gameObject().SetActive(true);
  return square;
}

void LevelBuilder::SaveCurrentLevel() {
  if (!IsEndlessPlay(GameHandler::CurrentState())) return;
  // A move that ends the run keeps the save from before it (a pause in its slide comes here):
  // a restart must never resume with a brick below the bottom line.
  for (const LevelSquare* s : cachedSquares)
    if (s->IsActive() && s->currentType == SQUARE_TYPE::BRICK && s->GetHP() > 0 &&
        s->GetRestingPosition().y < kBottomLine)
      return;
  PlayerPrefsManager::SaveBoard(GetActiveSquaresData(), currentRow - 1, pool_->GetAmmoWithCollectedBonus());
}

void LevelBuilder::DeclareLinks(Links& links) {
  links.Reference("LevelBuilder.squarePool", squarePool);
  links.Reference("LevelBuilder.checkpointMsgLabel", checkpointMsgLabel);
  links.Reference("LevelBuilder.checkpointMsgTransform", checkpointMsgTransform);
  links.Reference("LevelBuilder.confetti", confetti);
  links.Reference("LevelBuilder.challengeMsgLabel", challengeMsgLabel);
  links.Reference("LevelBuilder.challengeMsgTransform", challengeMsgTransform);
  links.Reference("LevelBuilder.challengeConfetti", challengeConfetti);
  links.Single("LevelBuilder.game", game_);
  links.Single("LevelBuilder.pool", pool_);
  links.Single("LevelBuilder.texts", texts_);
}

void LevelBuilder::BuildRow(int checkpoint) {
  const State s = GameHandler::CurrentState();
  if (!RulesFor(s).AddsRowAfterTurn()) {
    // A challenge turn ends here: the board stays put and the launch ball re-arms at once.
    OnRetractFinished();
    onSquareInPlace.Raise();
  } else {
    starInNewRow = false;
    newRowStar_ = nullptr;
    SetRowDistribution();
    if (checkpoint >= 1) currentRow = checkpoint;
    // All seven are taken and placed first, then filled: an empty cell's square goes back to
    // the pool only after the others were taken.
    std::array<LevelSquare*, kBoardColumns> row{};
    for (int i = 0; i < kBoardColumns; ++i) {
      row[static_cast<size_t>(i)] = GetNewSquare();
      if (row[static_cast<size_t>(i)])
        row[static_cast<size_t>(i)]->SetPosition(
            {originPosition.x + squareOffset * static_cast<float>(i), originPosition.y, 0.f});
    }
    for (int i = 0; i < kBoardColumns; ++i) {
      LevelSquare* square = row[static_cast<size_t>(i)];
      if (!square) continue;
      switch (rowDistribution[static_cast<size_t>(i)]) {
        case SquareType::EMPTY: squarePool->ReturnToPool(square); break;
        case SquareType::BRICK: square->EnableBrick(currentRow, BRICK_TYPE::SQUARE); break;
        case SquareType::BONUS: square->EnableBonus(); break;
        case SquareType::STAR:
          newRowStar_ = &square->transform();  // where the first-star tutorial will point
          square->EnableStar();
          break;
        case SquareType::ABILITY: square->EnableAbility(-1); break;
      }
    }
    PlayerPrefsManager::CheckNewLevelRecord(currentRow);
    onRowAdded.Raise(currentRow);
    ++currentRow;
    OnRetractFinished();
  }
  onNewRowReady.Raise();
  if (starInNewRow && newRowStar_) onStarInNewRow.Raise(*newRowStar_);
  starInNewRow = false;
}

bool LevelBuilder::IsBoardMoving() const {
  return std::any_of(cachedSquares.begin(), cachedSquares.end(), [](const LevelSquare* s) { return s->IsSliding(); });
}

void LevelBuilder::ActivateLaser(bool isVertical, float position) {
  if (onLaserActivated.HasSubscribers()) onLaserActivated.Raise(isVertical, position);
}

void LevelBuilder::OnSquareInNewPosition() {
  if (IsEndlessOver(GameHandler::CurrentState())) {
    // The board keeps the save from before this move.
    StopCoroutine(saveRoutine);
    return;
  }
  onSquareInPlace.Raise();
  saveCooldown = 0.25f;
  if (!saveRoutine) saveRoutine = StartCoroutine(SaveLevelAfterMovement());
}

Routine LevelBuilder::SaveLevelAfterMovement() {
  // Every arriving square resets the cooldown: one save, 0.25 s after the last arrival.
  while (saveCooldown > 0.f) {
    saveCooldown -= Time::deltaTime();
    co_await Yielders::EndOfFrame();
  }
  SaveCurrentLevel();
  ResetSaveRoutine();
}

void LevelBuilder::OnBrickDestroyed() {
  onBrickDestroyed.Raise();
  int remaining = 0;
  for (const LevelSquare* s : cachedSquares)
    if (s->currentType == SQUARE_TYPE::BRICK && s->GetHP() > 0) ++remaining;
  remainingBricks = remaining;
  CheckCheckpointOrWin();
}

void LevelBuilder::CheckCheckpointOrWin() {
  if (remainingBricks > 0) return;
  const State s = GameHandler::CurrentState();
  switch (RulesFor(s).OnBoardCleared(s)) {
    case ClearedBoard::LeftToChallenge:
      onChallengeBoardCleared.Raise();
      return;
    case ClearedBoard::Checkpoint:
      PlayerPrefsManager::StoreCheckpoint(currentRow - 1);
      onCheckpoint.Raise(PlayerPrefsManager::GetCheckpointLevel());
      ShowNewCheckpointFX();
      return;
    case ClearedBoard::Unexpected: break;
  }
  Log::Warning("I have no idea why this happend, it shouldn't happen");
}

void LevelBuilder::ShowNewCheckpointFX() {
  confetti->Stop();
  confetti->Play();
  checkpointMsgLabel->SetColor(Color{1.f, 1.f, 1.f, 1.f});
  checkpointTween_.Kill();
  // The calls carry no more than a pointer, which a tween keeps without taking memory.
  checkpointTween_ = Tweens::Scale(*checkpointMsgTransform, glm::vec3(1.f), 0.5f).OnComplete([this] {
    checkpointTween_ = Tweens::Fade(*checkpointMsgLabel, 0.f, 3.f).OnComplete([message = checkpointMsgTransform] {
      message->SetLocalScale(glm::vec3(0.f));
    });
  });
}

void LevelBuilder::OnGameplayStart() {
  // Read in place: a new run starts without taking memory for the message.
  if (const std::string* text = texts_->FindText(LocalizationManager::GAMEPLAY_NEW_CHECKPOINT))
    checkpointMsgLabel->SetText(*text);
  else
    checkpointMsgLabel->SetText(texts_->GetText(LocalizationManager::GAMEPLAY_NEW_CHECKPOINT));
}

const std::vector<SaveSquare>& LevelBuilder::GetActiveSquaresData() {
  saveSquares.clear();
  saveSquares.reserve(cachedSquares.capacity());  // grows with the square pool, not in mid-volley
  for (const LevelSquare* s : cachedSquares) {
    if (!s->IsActive()) continue;
    // A collected bonus ball has already joined the ammo; saved as live it would pay twice.
    if (s->currentType == SQUARE_TYPE::BONUS && s->IsBonusCollected()) continue;
    // A pickup that has come to rest below the bottom line lies on the floor, which takes it in
    // the next physics step: a save taken before that step (a pause at once) would bring it back.
    if (s->currentType != SQUARE_TYPE::BRICK && s->GetRestingPosition().y < kBottomLine) continue;
    SaveSquare q;
    q.hp = s->GetHP();
    q.type = s->currentType;
    q.brickType = s->brickType;
    q.abilityType = s->currentType == SQUARE_TYPE::ABILITY ? s->GetAbilityType() : -1;
    q.position = s->GetRestingPosition();
    saveSquares.push_back(q);
  }
  return saveSquares;
}

void LevelBuilder::LoadSave() {
  for (const SaveSquare& q : PlayerPrefsManager::GetSavedSquares()) {
    LevelSquare* square = GetNewSquare();
    if (!square) continue;
    switch (q.type) {
      case SQUARE_TYPE::BRICK: square->EnableBrick(q.hp, q.brickType); break;
      case SQUARE_TYPE::BONUS: square->EnableBonus(); break;
      case SQUARE_TYPE::STAR: square->EnableStar(); break;
      case SQUARE_TYPE::ABILITY: square->EnableAbility(q.abilityType); break;
      case SQUARE_TYPE::NONE:
        // A record without content would leave an empty square in play for good.
        squarePool->ReturnToPool(square);
        continue;
    }
    square->SetPosition(q.position);
  }
  currentRow = PlayerPrefsManager::GetSavedLevel() + 1;
  onLoadCompleted.Raise();
}

void LevelBuilder::OnContinue() {
  for (LevelSquare* s : cachedSquares)
    if (s->IsActive() && s->currentType == SQUARE_TYPE::BRICK && s->GetPosition().y < kContinueLine)
      s->OnSquareDestroyed();
  BuildRow(0);
}

void LevelBuilder::OnRetract() {
  for (LevelSquare* s : cachedSquares) s->OnRetract();
}

void LevelBuilder::OnRetractFinished() {
  for (LevelSquare* s : cachedSquares) s->OnRetractFinished();
}

void LevelBuilder::OnGameOver() {
  for (LevelSquare* s : cachedSquares) s->OnSquareDestroyed();
  currentRow = 1;
}

// --- Challenge levels ---------------------------------------------------------------------------

void LevelBuilder::LoadChallengeLevel(int level) {
  challengeMsgLabel->SetText(texts_->GetText(LocalizationManager::CHALLENGES_LEVEL_COMPLETE));
  onChallengeLoading.Raise(level);
  StartCoroutine(LoadRoutine(level));
}

Routine LevelBuilder::LoadLevel(int level) {
  levelPath_ = Application::streamingAssetsPath().string() + LevelFileName(level);
  Log::Info("Loading " + levelPath_);
  if (!ReadWholeFileInto(levelPath_, LevelFile::kMaxFileBytes, levelBytes, &levelError_))
    levelBytes.clear();
  else if (levelBytes.empty())
    levelError_ = levelPath_ + " is empty";
  co_return;
}

void LevelBuilder::LeaveUnloadedLevel(int level) {
  // Opened from the catalogue (or the command line), the play view already shows, over no
  // board and with nothing to shoot: the catalogue takes the player back and says why.
  onLevelNotLoaded.Raise(level);
}

Routine LevelBuilder::LoadRoutine(int level) {
  co_await LoadLevel(level);
  levelThresholds_ = {0, 0};  // until the new bytes prove to be a level
  if (levelBytes.empty()) {
    Log::Error("Could not load level " + std::to_string(level) + ": " + levelError_);
    LeaveUnloadedLevel(level);
    co_return;
  }
  const auto read = LevelFile::Read(levelBytes);
  if (!read.level) {
    // A damaged file is as good as none: no board, and the state stays as it is.
    Log::Error("Could not load level " + std::to_string(level) + ": " + levelPath_ + " " + read.error);
    LeaveUnloadedLevel(level);
    co_return;
  }
  levelThresholds_ = {read.level->secondStarThreshold, read.level->thirdStarThreshold};
  attemptRandom_.Seed(AttemptSeed(level));
  using T = LevelEditor::SquareType;
  int bricks = 0;
  for (int r = 0; r < Level::kGrid; ++r) {
    for (int c = 0; c < Level::kGrid; ++c) {
      const EditorCell& cell = read.level->At(c, r);
      const int type = static_cast<int>(cell.squareType);
      const bool brick = cell.squareType == T::Brick ||
                         (type >= static_cast<int>(T::Brick_NW) && type <= static_cast<int>(T::Brick_SW));
      const bool pickup = type >= static_cast<int>(T::Bonus) && type <= static_cast<int>(T::Death);
      if (!brick && !pickup) continue;  // empty, or a type this game does not know
      if (brick && cell.hp <= 0) {
        Log::Warning("Challenge " + std::to_string(level) + ": the brick at column " + std::to_string(c) + ", row " +
                     std::to_string(r) + " has hp " + std::to_string(cell.hp) + " and is left out");
        continue;
      }
      LevelSquare* square = GetNewSquare();
      if (!square) continue;
      if (cell.squareType == T::Brick)
        square->EnableBrick(cell.hp, BRICK_TYPE::SQUARE);
      else if (brick)
        square->EnableBrick(cell.hp, static_cast<BRICK_TYPE>(type - static_cast<int>(T::Brick_NW) + 1));
      else if (cell.squareType == T::Bonus)
        square->EnableBonus();
      else if (cell.squareType == T::Star)
        square->EnableStar();
      else
        square->EnableAbility(type - static_cast<int>(T::Split));
      square->SetPosition({originPosition.x + squareOffset * static_cast<float>(c),
                           originPosition.y - squareOffset - squareOffset * static_cast<float>(r), 0.f});
      if (brick) ++bricks;
    }
  }
  // Counted now, so the first turn of the attempt already knows that bricks are left.
  remainingBricks = bricks;
  game_->SetChallengeStateAndProperties(level, read.level->tries, read.level->initialAmmo);
  onSquareInPlace.Raise();
}

std::string LevelBuilder::LevelFileName(int level) {
  std::string name(levelFilenameTemplate);
  name.replace(name.find("{0}"), 3, std::to_string(level));
  return name;
}

uint64_t LevelBuilder::AttemptSeed(int level) {
  // Level numbers are small and close together: spread them over the seed's bits.
  uint64_t z = static_cast<uint64_t>(level) + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

RandomStream& LevelBuilder::PickupRandom() {
  if (IsChallenge(game_->GetCurrentState())) return attemptRandom_;
  return Random::Shared();
}

void LevelBuilder::ClearChallengeLevel() {
  for (LevelSquare* s : cachedSquares)
    if (s->IsActive()) s->OnSquareDestroyed();
  remainingBricks = 0;
}

void LevelBuilder::ShowChallengeCompletedFX() {
  challengeConfetti->Stop();
  challengeConfetti->Play();
  challengeTween_.Kill();
  challengeMsgLabel->SetColor(Color{1.f, 1.f, 1.f, 1.f});
  // The calls carry no more than a pointer, which a tween keeps without taking memory.
  challengeTween_ = Tweens::Scale(*challengeMsgTransform, glm::vec3(1.f), 0.5f).OnComplete([this] {
    challengeTween_ = Tweens::Fade(*challengeMsgLabel, 0.f, 3.f).OnComplete([this] {
      challengeMsgTransform->SetLocalScale(glm::vec3(0.f));
      onChallengeCompletedShown.Raise();
    });
  });
}

}  // namespace zuno
