#pragma once
#include <string>
#include <unordered_map>

#include "engine/GameObject.h"

namespace zuno {

class Camera;

// Fits the game camera to tall portrait screens: when the scene starts, the screen's aspect
// ratio is reduced to a text such as "6:13" and, for the known ratios, the main camera's
// orthographic size is set so that the board fills the screen. Other ratios keep the size the
// scene gave the camera.
class CameraFitter : public Component {
 public:
  Camera* mainCamera = nullptr;                    // taken when a known ratio is found
  std::unordered_map<std::string, float> ratios;  // orthographic size by ratio text

  // Fills `ratios` with the known screens.
  void SetRatios();

  void Start() override;
};

}  // namespace zuno
