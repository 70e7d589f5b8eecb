/*
 * Brings facilities up in a fixed order and keeps an undo callback for those that need one, so
 * teardown can run the callbacks from newest to oldest. Runtimes chain through the current
 * pointer: a new one takes over in its constructor and hands back to its predecessor when
 * destroyed. Facilities of other layers join the same callback list and are looked up by type key.
 */
#include "engine/Runtime.h"

#include <cassert>
#include <string>
#include <utility>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/audio/AudioMixer.h"
#include "engine/storage/PreferenceStore.h"

namespace zuno {
namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime(const RuntimeOptions& options) : options_(options), previous_(g_current) {
  g_current = this;
  // The log needs no bringing up: it is usable before and after any runtime.
  Time::Reset();
  OnTeardown([] { Time::Reset(); });
  Input::Reset();
  OnTeardown([] { Input::Reset(); });
  Screen::SetSize(options_.screenWidth, options_.screenHeight);
  Random::InitState(options_.seed);
  Application::ResetQuit();
  OnTeardown([] { Application::ResetQuit(); });

  // The folders, then the store kept in one of them.
  const std::filesystem::path data = Application::persistentDataPath();
  const std::filesystem::path assets = Application::streamingAssetsPath();
  if (!options_.persistentDataPath.empty()) Application::SetPersistentDataPath(options_.persistentDataPath);
  if (!options_.streamingAssetsPath.empty()) Application::SetStreamingAssetsPath(options_.streamingAssetsPath);
  // Both paths were read before the options replaced them, so teardown puts back the folders that
  // were in force earlier.
  OnTeardown([data, assets] {
    Application::SetPersistentDataPath(data);
    Application::SetStreamingAssetsPath(assets);
  });
  // The store opens on first use, in the data folder of this runtime.
  OnTeardown([this] { prefs_.Close(); });
}

Runtime::~Runtime() {
  TearDown();
  assert(g_current == this);
  g_current = previous_;
}

void Runtime::TearDown() {
  // Each callback is moved out and popped before it runs, so it may itself register another. A
  // second call finds the list empty, which lets a derived destructor tear down first.
  while (!teardown_.empty()) {
    std::function<void()> stop = std::move(teardown_.back());
    teardown_.pop_back();
    stop();
  }
}

void Runtime::StartAudio() {
  AudioMixer::Main().SetFloat(AudioMixer::kMasterVolume, 0.f);
  AudioDevice::Init(options_.audio);
  OnTeardown([] {
    AudioDevice::Shutdown();
    AudioMixer::Main().SetFloat(AudioMixer::kMasterVolume, 0.f);
  });
}

Engine& Runtime::StartEngine() {
  engine_ = std::make_unique<Engine>();
  OnTeardown([this] { engine_.reset(); });
  return *engine_;
}

void Runtime::StopEngine() { engine_.reset(); }

void Runtime::OnTeardown(std::function<void()> stop) { teardown_.push_back(std::move(stop)); }

Runtime* Runtime::Current() { return g_current; }

Runtime& Runtime::Required(const char* who) {
  if (!g_current) Log::Fatal(std::string(who) + " used outside a runtime");
  return *g_current;
}

void* Runtime::FindSlot(const void* key) const {
  for (const Slot& slot : slots_)
    if (slot.key == key) return slot.facility;
  return nullptr;
}

void Runtime::PutSlot(const void* key, void* facility) {
  // A key keeps one slot: providing again overwrites it, and teardown stores null there, which
  // FindSlot reports as absent.
  for (Slot& slot : slots_)
    if (slot.key == key) {
      slot.facility = facility;
      return;
    }
  slots_.push_back({key, facility});
}

}  // namespace zuno
