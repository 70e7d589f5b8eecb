#pragma once
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "game/core/Instances.h"
#include "game/core/Wiring.h"

namespace zuno {

class ChallengeHandler;
class SpineHandler;

// The mascot on the playfield: turns game events into animations, walks to each new launch
// point and wears the selected skin.
class ZunoHandler : public Component, public PlainInstance<ZunoHandler>, public Linked {
 public:
  // Scene values.
  SpineHandler* spineHandler = nullptr;
  std::string idleAnimationName;
  std::string shootAnimationName;
  std::string gameOverAnimationName;
  std::vector<std::string> skinArray;  // 20 skins, then the accessory

  // Half the mascot's drawn width: a launch point by a wall puts it this far in, so that it never
  // stands half outside the view.
  static constexpr float kWallClearance = 0.5f;

  glm::vec3 initialPosition{0.f};
  Transform* m_transform = nullptr;
  float targetPosition = 0.f;
  bool isShooting = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void DeclareLinks(Links& links) override;

  void OnStartGameplay();
  void OnStartShooting(bool isMultipleShot);
  void OnFinishedShooting();
  void OnNewLandingPosition(float newXPosition);
  void OnGameOver();
  void ChangeSkin(int newSkinIndex);

 private:
  // The figures of the challenge result views wear the selected skin, without accessories.
  static void DressResultFigures(ChallengeHandler& challenges);
  SpineHandler* Spine() const;
  Routine MoveToNewPosition();
};

}  // namespace zuno
