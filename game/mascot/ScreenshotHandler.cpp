/*
 * Writes the drawn scene to a numbered PNG from a coroutine, then shows the file's path in a toast
 * that a second coroutine hides.
 */
#include "game/mascot/ScreenshotHandler.h"

#include <system_error>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/platform/UserFolders.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UILabel.h"

namespace zuno {

void ScreenshotHandler::Awake() {
  // A handler that is refused registration leaves the toast alone.
  if (!RegisterGuarded(this, gameObject(), false)) return;
  if (lbl_toast) lbl_toast->gameObject().SetActive(false);
}

void ScreenshotHandler::OnDisable() { Leave(); }

void ScreenshotHandler::OnDestroy() { UnregisterInstance(this); }

void ScreenshotHandler::ShareScreenshot() { StartCoroutine(SaveScreenshotRoutine()); }

Routine ScreenshotHandler::SaveScreenshotRoutine() {
  // The frame is complete only after drawing.
  co_await Yielders::EndOfFrame();
  const std::filesystem::path dir = folder.empty() ? PicturesFolder() : folder;
  Engine* engine = Engine::Current();
  if (dir.empty() || !engine) {
    Log::Error("Screenshot: no pictures folder");
    co_return;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A new name each time: an earlier picture is never overwritten.
  std::filesystem::path path;
  // The first free number is taken: with zuno-1.png and zuno-2.png in the folder, the picture
  // becomes zuno-3.png.
  for (int n = 1; n < 10000; ++n) {
    path = dir / (fileStem + "-" + std::to_string(n) + ".png");
    if (!std::filesystem::exists(path, ec)) break;
  }
  // A failed write ends here, so lastSaved_ still names the previous picture and no toast claims a
  // save.
  if (!RenderSceneToPNG(engine->scenes(), Screen::width(), Screen::height(), path.string())) co_return;
  lastSaved_ = path;
  Log::Info("Screenshot saved to " + path.string());
  if (lbl_toast) {
    lbl_toast->SetText("Saved to " + path.string());
    lbl_toast->gameObject().SetActive(true);
    // The timer of an earlier toast is stopped, or it would hide this one before its full time.
    if (toastRoutine_) StopCoroutine(toastRoutine_);
    toastRoutine_ = StartCoroutine(HideToast());
  }
}

Routine ScreenshotHandler::HideToast() {
  co_await Yielders::Seconds(toastSeconds);
  // The handle is cleared so that the next save does not try to stop a routine that has already
  // finished.
  toastRoutine_ = {};
  if (lbl_toast) lbl_toast->gameObject().SetActive(false);
}

}  // namespace zuno
