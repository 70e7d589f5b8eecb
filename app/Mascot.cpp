#include "app/Mascot.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/Layout.h"
#include "engine/Application.h"
#include "engine/skeleton/SkeletonRenderers.h"
#include "engine/ui/UIView.h"
#include "game/mascot/SpineHandler.h"
#include "game/mascot/ZunoHandler.h"
#include "game/mascot/ZunoMood.h"
#include "game/mascot/ZunoSkins.h"

namespace zuno::app {

SkeletonDataPtr ZunoSkeleton() {
  // Kept while any view holds it; read again after the last one goes (a new run, a new folder).
  // A file that could not be read is not read (nor reported) again until it changes.
  static std::map<std::string, std::weak_ptr<const SkeletonData>> cache;
  static std::map<std::string, std::filesystem::file_time_type> failed;
  const std::string path = (Application::streamingAssetsPath() / std::string(kZunoSkeletonFile)).string();
  if (SkeletonDataPtr data = cache[path].lock()) return data;
  std::error_code ec;
  const auto changed = std::filesystem::last_write_time(path, ec);
  if (const auto f = failed.find(path); f != failed.end() && f->second == changed) return nullptr;
  SkeletonDataPtr data = SkeletonData::LoadFile(path);
  cache[path] = data;
  if (data)
    failed.erase(path);
  else
    failed[path] = changed;
  return data;
}

// The idle loop is a slow sway: posed twelve times a second it looks the same, and a screen
// where nothing else moves is drawn twelve times a second instead of at the display's rate.
constexpr float kIdlePosesPerSecond = 12.f;

ZunoHandler& MakeMascot(Scene& scene) {
  GameObject& o = scene.CreateObject("Zuno");
  o.transform().SetPosition({Layout::kLaunchPoint.x, Layout::kMascotFeetY, 0.f});
  o.transform().SetLocalScale({Layout::kMascotScale, Layout::kMascotScale, 1.f});
  auto& skeleton = o.AddComponent<SkeletonAnimation>(ZunoSkeleton());
  skeleton.sortingOrder = DrawOrder::kMascot;
  if (AnimationState* state = skeleton.state()) {
    state->SetSampleRate(kZunoIdle, kIdlePosesPerSecond);
    state->SetAnimation(0, kZunoIdle, true);
  }
  auto& spine = o.AddComponent<SpineHandler>();
  spine.skeletonType = SkeletonType::ANIMATION;
  auto& zuno = o.AddComponent<ZunoHandler>();
  zuno.spineHandler = &spine;
  zuno.idleAnimationName = kZunoIdle;
  zuno.shootAnimationName = kZunoShoot;
  zuno.gameOverAnimationName = kZunoGameOver;
  zuno.skinArray.assign(kZunoSkinNames.begin(), kZunoSkinNames.end());
  o.AddComponent<ZunoMood>().spineHandler = &spine;
  return zuno;
}

SpineHandler& AddMascotGraphic(GameObject& widget, std::string_view animation) {
  auto& graphic = widget.AddComponent<SkeletonGraphic>(ZunoSkeleton());
  if (AnimationState* state = graphic.state()) {
    state->SetSampleRate(kZunoIdle, kIdlePosesPerSecond);
    state->SetAnimation(0, animation, true);
  }
  auto& spine = widget.AddComponent<SpineHandler>();
  spine.skeletonType = SkeletonType::GRAPHIC;
  return spine;
}

void ShowsItsOwnMascot(UIView& view) {
  const auto show = [](bool on) {
    if (!ZunoHandler::Instance) return;
    if (auto* skeleton = ZunoHandler::Instance->gameObject().GetComponent<SkeletonAnimation>()) skeleton->SetEnabled(on);
  };
  view.onShowStarted.Subscribe([show] { show(false); });
  view.onHideStarted.Subscribe([show] { show(true); });
}

void ShowSkin(SpineHandler& figure, int index) {
  // The entry at kAccessoryEntry names the accessory and is not a skin to choose, so it is refused
  // along with negative and larger indices.
  if (index < 0 || index >= kAccessoryEntry) return;
  const std::vector<std::string> accessories{std::string(kZunoSkinNames[kAccessoryEntry])};
  figure.EnableSkin(kZunoSkinNames[static_cast<size_t>(index)], index >= kFirstAccessorySkin ? &accessories : nullptr);
}

}  // namespace zuno::app
