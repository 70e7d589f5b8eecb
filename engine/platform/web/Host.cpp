// The browser page as the program's host. The frame loop keeps its desktop shape: at the end of
// each frame the page gets its turn (Asyncify suspends the loop and resumes it from a promise),
// and saves that changed are written through to the page's lasting storage (IndexedDB, mounted
// at the save folder by the page before the program starts).
#include "engine/platform/Host.h"

#include <SDL2/SDL.h>
#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"

extern "C" void zuno_link_sdl_helpers();  // web/library.js

namespace zuno::host {
namespace {

// The browser paints between two animation frames: a frame in real time waits for the next one.
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
  await new Promise(resolve => requestAnimationFrame(() => resolve()));
});

// A message to ourselves runs after the page's pending events and is not slowed down as
// timers are: a fixed-step run goes on at full speed while the page stays responsive.
EM_ASYNC_JS(void, YieldToPage, (), {
  await new Promise(resolve => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });
});

// The save folder goes to IndexedDB while the game waits: the copy takes several trips through
// the page's events, and a frame run in between could change the files half-way through it.
// False when it failed (a file changed by a thread meanwhile): the next frame tries again.
EM_ASYNC_JS(int, PersistSaveFolder, (), {
  return await new Promise(resolve => FS.syncfs(false, err => {
    if (err) console.warn("the saved game could not be stored yet: " + err);
    resolve(err ? 0 : 1);
  }));
});

using Clock = std::chrono::steady_clock;
// How long a fixed-step run computes before the page gets its turn and a picture.
constexpr auto kSliceLength = std::chrono::milliseconds(25);

struct FileStamp {
  std::filesystem::path path;
  std::filesystem::file_time_type time;
  std::uintmax_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

// The host's state lives as long as the program.
struct PageHost {
  Clock::time_point sliceStart = Clock::now();
  std::vector<FileStamp> saved;  // the save folder as it was last written through
  std::vector<FileStamp> scan;
  // A fixed-step run has no window of its own: the page's canvas shows its latest frame.
  std::unique_ptr<Window> canvas;
  std::unique_ptr<RenderSystem> renderer;
  bool canvasFailed = false;
};

// Never destroyed: the canvas keeps the run's last picture after the program has ended.
PageHost& Page() {
  static PageHost* page = [] {
    zuno_link_sdl_helpers();
    return new PageHost;
  }();
  return *page;
}

void PersistIfChanged(PageHost& page) {
  page.scan.clear();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(Application::persistentDataPath(), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    page.scan.push_back({it->path(), it->last_write_time(ec), it->file_size(ec)});
  }
  if (page.scan == page.saved) return;
  if (PersistSaveFolder()) page.saved.swap(page.scan);
}

void ShowOnCanvas(PageHost& page, Engine& engine) {
  if (!page.canvas && !page.canvasFailed) {
    WindowOptions options;
    options.logicalWidth = Screen::width();
    options.logicalHeight = Screen::height();
    page.canvas = Window::Create(options);
    page.canvasFailed = !page.canvas;
    if (page.canvas) page.renderer = std::make_unique<RenderSystem>(page.canvas->device());
  }
  if (!page.canvas) return;
  // Nobody plays a fixed-step run: the page's input is read and let go.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  page.renderer->Render(engine.scenes());
  page.canvas->device().Present();
}

}  // namespace

int ProgramEnded(int code) {
  PersistIfChanged(Page());
  std::exit(code);
}

void FrameEnded(Engine& engine, bool realTime) {
  PageHost& page = Page();
  if (realTime) {
    PersistIfChanged(page);
    WaitForAnimationFrame();
    return;
  }
  if (Clock::now() - page.sliceStart < kSliceLength) return;
  PersistIfChanged(page);
  ShowOnCanvas(page, engine);
  YieldToPage();
  page.sliceStart = Clock::now();
}

}  // namespace zuno::host
