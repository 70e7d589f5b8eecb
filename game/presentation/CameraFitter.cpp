#include "game/presentation/CameraFitter.h"

#include "engine/Input.h"
#include "engine/render/Camera.h"
#include "game/presentation/AspectRatio.h"

namespace zuno {

void CameraFitter::SetRatios() {
  ratios.clear();
  ratios.emplace("6:13", 6.3f);
  ratios.emplace("9:19", 6.13f);
  ratios.emplace("9:20", 6.45f);
  ratios.emplace("91:188", 6.0f);
  ratios.emplace("55:119", 6.32f);
}

void CameraFitter::Start() {
  SetRatios();
  const std::string ratio = AspectRatio::GetAspectRatioString(Screen::width(), Screen::height(), true);
  const auto found = ratios.find(ratio);
  if (found == ratios.end()) return;
  mainCamera = Camera::main();
  if (mainCamera) mainCamera->orthographicSize = found->second;
}

}  // namespace zuno
