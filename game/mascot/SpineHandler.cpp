/*
 * Drives one skeleton through either of two renderer components, picked by skeletonType, and
 * caches that component's animation state and skeleton. The skin methods and isAnimationComplete
 * call initialize themselves when the cache is empty; the animation methods do not, and do nothing
 * while there is no state. Every skin change ends in ApplyState, which brings the slots and the
 * pose in line with the new skin.
 */
#include "game/mascot/SpineHandler.h"

#include "engine/Log.h"
#include "engine/skeleton/SkeletonRenderers.h"
#include "game/mascot/ZunoAccessoryMixer.h"

namespace zuno {

// The state and skeleton may still be null afterwards, when the component is absent or has none
// yet, so callers test them again.
void SpineHandler::initialize() {
  if (skeletonType == SkeletonType::GRAPHIC) {
    skeletonGraphic = GetComponent<SkeletonGraphic>();
    spineAnimationState = skeletonGraphic ? skeletonGraphic->state() : nullptr;
    skeleton = skeletonGraphic ? skeletonGraphic->skeleton() : nullptr;
  } else {
    skeletonAnimation = GetComponent<SkeletonAnimation>();
    spineAnimationState = skeletonAnimation ? skeletonAnimation->state() : nullptr;
    skeleton = skeletonAnimation ? skeletonAnimation->skeleton() : nullptr;
  }
}

void SpineHandler::SetAnimation(int track, std::string_view animationName, bool loop, float animSpeed) {
  if (skeletonType == SkeletonType::ANIMATION) {
    if (!spineAnimationState) return;
    const TrackEntry* playing = spineAnimationState->GetCurrent(0);
    // The same animation asked again keeps playing as it is: not restarted, speed unchanged.
    if (playing && !playing->name().empty() && playing->name() == animationName) return;
    spineAnimationState->SetAnimation(track, animationName, loop);
    // The time scale belongs to the whole state, so the speed applies to all its tracks and not
    // just this one.
    spineAnimationState->timeScale = animSpeed;
  } else if (skeletonGraphic && skeletonGraphic->state()) {
    skeletonGraphic->state()->SetAnimation(track, animationName, loop);
  }
}

void SpineHandler::AddAnimation(int track, std::string_view animationName, bool loop, float delay) {
  if (spineAnimationState) spineAnimationState->AddAnimation(track, animationName, loop, delay);
}

void SpineHandler::AddEmptyAnimation() {
  // Mixes track 0 out to the setup pose over half a second, after what is already queued there.
  if (spineAnimationState) spineAnimationState->AddEmptyAnimation(0, 0.5f, 0.f);
}

void SpineHandler::ClearTrack(int track) {
  if (spineAnimationState) spineAnimationState->ClearTrack(track);
}

// Run as a coroutine because the skeleton may not exist yet; the flip then waits frame by frame
// until it does.
void SpineHandler::FlipSkeleton(bool flag) { StartCoroutine(FlipSkeletonRoutine(flag)); }

Routine SpineHandler::FlipSkeletonRoutine(bool flag) {
  while (!skeleton) co_await Yielders::NextFrame();
  skeleton->scale.x = flag ? 1.f : -1.f;
}

void SpineHandler::ApplyState() {
  if (!skeleton) return;
  // The order matters: the reset puts the new skin's attachments into the slots, applying the
  // state then restores what the current animation sets, and the world transforms are computed
  // last from that pose.
  skeleton->SetSlotsToSetupPose();
  if (spineAnimationState) spineAnimationState->Apply(*skeleton);
  skeleton->UpdateWorldTransform();
}

void SpineHandler::EnableSkin(std::string_view skin, const std::vector<std::string>* accessories) {
  if (!skeleton) initialize();
  if (!skeleton) return;
  if (accessories)
    skeleton->SetSkin(ZunoAccessoryMixer::Instance().GetMixedSkinWithAccessories(skeleton, skin, *accessories));
  else
    skeleton->SetSkin(skin);
  ApplyState();
}

void SpineHandler::EnableAccessory(std::string_view skin, std::string_view accessory) {
  if (!skeleton) initialize();
  if (!skeleton) return;
  // A new skin is built for each call, so the skins in the skeleton's data stay unchanged. The
  // accessory is added second and therefore wins where both fill the same slot. A name that is not
  // found adds nothing.
  auto mixed = std::make_shared<Skin>("skinWithAccessory");
  if (SkinPtr s = skeleton->data().FindSkin(skin)) mixed->AddSkin(*s);
  if (SkinPtr s = skeleton->data().FindSkin(accessory)) mixed->AddSkin(*s);
  skeleton->SetSkin(mixed);
  skeleton->SetSlotsToSetupPose();
  // An update by zero time refreshes the renderer without moving the animation on.
  if (skeletonGraphic)
    skeletonGraphic->UpdateBy(0.f);
  else if (skeletonAnimation)
    skeletonAnimation->UpdateBy(0.f);
  ApplyState();
}

bool SpineHandler::isAnimationComplete(int trackIndex) {
  if (!spineAnimationState) initialize();
  const TrackEntry* entry = spineAnimationState ? spineAnimationState->GetCurrent(trackIndex) : nullptr;
  // An empty track counts as complete, so a caller waiting for the end is not held up for ever.
  if (!entry) {
    Log::Error("No animation playing on track " + std::to_string(trackIndex));
    return true;
  }
  return entry->IsComplete();
}

}  // namespace zuno
