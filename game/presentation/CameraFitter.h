#pragma once
#include <glm/vec2.hpp>
#include <string>
#include <unordered_map>

#include "engine/GameObject.h"

namespace zuno {

class Camera;

// Reduces a screen resolution to a small width:height pair such as 6:13. The search takes the
// first multiple of width/height that lies within 0.005 of a whole number, so near-standard
// screens (1125 x 2436) land on the same pair as the exact ones.
class AspectRatio {
 public:
  AspectRatio() = delete;

  // "{width}:{height}" of the reduced pair.
  static std::string GetAspectRatioString(int x, int y, bool debug = false);
  static glm::vec2 GetAspectRatio(int x, int y, bool debug = false);
  static glm::vec2 GetAspectRatio(glm::vec2 xy, bool debug = false);
};

// Fits the game camera to tall portrait screens: when the scene starts, the screen's aspect
// ratio is reduced to a text such as "6:13" and, for the known ratios, the main camera's
// orthographic size is set so that the board fills the screen. Other ratios keep the size the
// scene gave the camera.
class CameraFitter : public Component {
 public:
  Camera* mainCamera = nullptr;                   // taken when a known ratio is found
  std::unordered_map<std::string, float> ratios;  // orthographic size by ratio text

  // Fills `ratios` with the known screens.
  void SetRatios();

  void Start() override;
};

}  // namespace zuno
