/*
 * Drives the mascot from game events: run, shot, landing and end-of-run notifications choose its
 * animation and its place. Start takes the starting position, puts on the stored skin and
 * subscribes to the events. A shot sets isShooting, which holds back the walk to the landing point
 * until the launches are over. The end of a run cancels that walk and returns the mascot to where
 * it started.
 */
#include "game/mascot/ZunoHandler.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/tween/Tween.h"
#include "game/balls/BallPool.h"
#include "game/board/GameHandler.h"
#include "game/core/Playfield.h"
#include "game/mascot/SpineHandler.h"
#include "game/mascot/ZunoSkins.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeHandler.h"

namespace zuno {

namespace {
constexpr int kTrack = 0;
constexpr float kMultiShotSpeed = 5.f;
constexpr float kMoveDuration = 0.5f;
}  // namespace

void ZunoHandler::Awake() { RegisterInstance(this); }

void ZunoHandler::OnDestroy() { UnregisterInstance(this); }

void ZunoHandler::DeclareLinks(Links& links) {
  links.Reference("ZunoHandler.spineHandler", spineHandler);
  // The skin list must reach the accessory entry, index 20, so at least 21 names are needed. The
  // second function removes the last name and returns the function that restores it.
  links.Rule(
      "ZunoHandler.skinArray", [this] { return skinArray.size() > static_cast<size_t>(kAccessoryEntry); },
      [this] {
        std::string kept = skinArray.back();
        skinArray.pop_back();
        return std::function<void()>([this, kept] { skinArray.push_back(kept); });
      });
}

SpineHandler* ZunoHandler::Spine() const { return Wiring::Need(spineHandler, "ZunoHandler.spineHandler"); }

void ZunoHandler::Start() {
  m_transform = &transform();
  // Taken before any walk can move the mascot, because OnGameOver puts it back here.
  initialPosition = m_transform->position();
  ChangeSkin(PlayerPrefsManager::GetSelectedSkinIndex());
  if (GameHandler* game = GameHandler::Required()) {
    // A new or restored endless run (not a resume, not a continue), and every challenge start.
    WhileEnabled(game->onRunStarted.Listen([this] { OnStartGameplay(); }));
    WhileEnabled(game->onStateChanged.Listen([this](State, State now) {
      if (IsChallenge(now) && IsPlaying(now)) OnStartGameplay();
    }));
    WhileEnabled(game->onRunEnded.Listen([this] { OnGameOver(); }));
  }
  if (BallPool* pool = BallPool::Required()) {
    // More than one available ball makes this a multiple shot.
    WhileEnabled(pool->onShot.Listen([this, pool] { OnStartShooting(pool->GetAvailableAmmo() > 1); }));
    // Raised for the first ball of a turn that lands; a ball taken by the death ability is no landing.
    WhileEnabled(pool->onFirstLanding.Listen([this](const glm::vec3& at) { OnNewLandingPosition(at.x); }));
    WhileEnabled(pool->onLaunchesOver.Listen([this] { OnFinishedShooting(); }));
  }
  // Challenges exist only in a scene that has their handler.
  if (ChallengeHandler* challenges = ChallengeHandler::Instance) {
    WhileEnabled(challenges->onAttemptCleared.Listen([this] { OnGameOver(); }));
    WhileEnabled(challenges->onResultSkinDue.Listen([challenges] { DressResultFigures(*challenges); }));
  }
}

void ZunoHandler::DressResultFigures(ChallengeHandler& challenges) {
  const int skin = PlayerPrefsManager::GetSelectedSkinIndex();
  // The result views have a skin list of their own, so the index is checked against that one;
  // outside it the figures keep their look.
  if (skin < 0 || skin >= static_cast<int>(challenges.skinArray.size())) return;
  for (SpineHandler* figure : {challenges.spineWin, challenges.spineGameOver})
    if (figure) figure->EnableSkin(challenges.skinArray[static_cast<size_t>(skin)]);
}

void ZunoHandler::OnStartGameplay() {
  if (SpineHandler* spine = Spine()) spine->SetAnimation(kTrack, idleAnimationName, true, 1.f);
}

void ZunoHandler::OnStartShooting(bool isMultipleShot) {
  isShooting = true;
  SpineHandler* spine = Spine();
  if (!spine) return;
  // A multiple shot loops at speed 5 until OnFinishedShooting sets the idle animation. A single
  // shot plays once at normal speed, with idle queued behind it.
  spine->SetAnimation(kTrack, shootAnimationName, isMultipleShot, isMultipleShot ? kMultiShotSpeed : 1.f);
  if (!isMultipleShot) spine->AddAnimation(kTrack, idleAnimationName, true, 0.f);
}

void ZunoHandler::OnFinishedShooting() {
  if (SpineHandler* spine = Spine()) spine->SetAnimation(kTrack, idleAnimationName, true, 1.f);
  isShooting = false;
}

void ZunoHandler::OnNewLandingPosition(float newXPosition) {
  targetPosition = newXPosition;
  // The first ball can land while others are still being launched, so the walk is a coroutine that
  // can wait. It reads targetPosition only after the wait.
  StartCoroutine(MoveToNewPosition());
}

Routine ZunoHandler::MoveToNewPosition() {
  while (isShooting) co_await Yielders::EndOfFrame();
  // Start normally sets this pointer; a call that comes earlier fetches it here.
  if (!m_transform) m_transform = &transform();
  const float reach = Playfield::kHalfWidth - kWallClearance;
  // With a half width of 3, for example, reach is 2.5, so a landing at 2.9 sends the mascot to 2.5
  // and one at -1 to -1.
  Tweens::MoveX(*m_transform, std::clamp(targetPosition, -reach, reach), kMoveDuration);
}

void ZunoHandler::OnGameOver() {
  if (!m_transform) m_transform = &transform();
  // A walk still waiting or under way would carry the mascot off its starting place again.
  StopAllCoroutines();
  Tweens::Kill(gameObject());
  m_transform->SetPosition(initialPosition);
  if (SpineHandler* spine = Spine()) spine->SetAnimation(kTrack, gameOverAnimationName, true, 1.f);
}

void ZunoHandler::ChangeSkin(int newSkinIndex) {
  // Index 20 is refused as well as negative ones, since that entry is the accessory and not a
  // skin. The list must also contain that entry, even for skins that do not wear it.
  if (newSkinIndex < 0 || newSkinIndex >= kAccessoryEntry || static_cast<size_t>(kAccessoryEntry) >= skinArray.size()) {
    Log::Error("Skin index " + std::to_string(newSkinIndex) + " is out of range");
    return;
  }
  SpineHandler* spine = Spine();
  if (!spine) return;
  // Skins 18 and 19 wear entry 20 on top; 0 to 17 are shown without an accessory.
  if (newSkinIndex >= kFirstAccessorySkin) {
    const std::vector<std::string> accessories{skinArray[kAccessoryEntry]};
    spine->EnableSkin(skinArray[static_cast<size_t>(newSkinIndex)], &accessories);
  } else {
    spine->EnableSkin(skinArray[static_cast<size_t>(newSkinIndex)], nullptr);
  }
}

}  // namespace zuno
