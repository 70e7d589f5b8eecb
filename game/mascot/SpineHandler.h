#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace zuno {

class AnimationState;
class Skeleton;
class SkeletonAnimation;
class SkeletonGraphic;

enum class SkeletonType { ANIMATION = 0, GRAPHIC = 1 };

// The wrapper through which every view shows the mascot's skeleton: the world kind on the
// playfield, the interface kind in the store items, the new-skin popup and the result views.
class SpineHandler : public Component {
 public:
  SkeletonType skeletonType = SkeletonType::ANIMATION;
  SkeletonAnimation* skeletonAnimation = nullptr;
  SkeletonGraphic* skeletonGraphic = nullptr;
  AnimationState* spineAnimationState = nullptr;
  Skeleton* skeleton = nullptr;

  void Start() override { initialize(); }

  void initialize();
  void SetAnimation(int track, std::string_view animationName, bool loop, float animSpeed);
  void AddAnimation(int track, std::string_view animationName, bool loop, float delay);
  void AddEmptyAnimation();
  void ClearTrack(int track);
  void FlipSkeleton(bool flag);
  // `accessories`: skin names put on over `skin`, or null for none.
  void EnableSkin(std::string_view skin, const std::vector<std::string>* accessories = nullptr);
  void EnableAccessory(std::string_view skin, std::string_view accessory);
  bool isAnimationComplete(int trackIndex);

 private:
  Routine FlipSkeletonRoutine(bool flag);
  // Re-poses the skeleton from the current state in this frame.
  void ApplyState();
};

}  // namespace zuno
