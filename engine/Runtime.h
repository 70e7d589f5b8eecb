#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/storage/PreferenceStore.h"

namespace zuno {

class Engine;

struct RuntimeOptions {
  uint64_t seed = 1;
  int screenWidth = 540;
  int screenHeight = 1170;
  // Empty keeps the default folders.
  std::filesystem::path persistentDataPath;
  std::filesystem::path streamingAssetsPath;
  AudioDevice::Backend audio = AudioDevice::Backend::Silent;
};

// The process-wide facilities, brought up in dependency order and torn down in reverse: the
// constructor brings up log, time, input, screen, random, the data folders and the preference
// store; StartAudio and StartEngine follow, after whatever the layers above keep in the store.
// One runtime at a time; the static facades serve the current one.
class Runtime {
 public:
  explicit Runtime(const RuntimeOptions& options);
  virtual ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  void StartAudio();
  Engine& StartEngine();
  // Ends the engine ahead of the teardown (to see what runs without one).
  void StopEngine();
  // A facility of a layer above, brought up by the caller just now: `stop` runs at teardown,
  // before everything brought up earlier.
  void OnTeardown(std::function<void()> stop);

  Engine& engine() { return *engine_; }
  bool hasEngine() const { return engine_ != nullptr; }
  const RuntimeOptions& options() const { return options_; }
  PlayerPrefs::Home& prefs() { return prefs_; }
  static Runtime* Current();
  // The current runtime, which the caller cannot work without: a call outside one is a fault of
  // the program or the test, said in the log before it stops.
  static Runtime& Required(const char* who);

  // A facility of a layer above, found by its type. Its owner puts it in when it brings it up
  // and takes it out at its teardown (`Provide` does both); null while there is none.
  template <class T>
  T* Find() const {
    return static_cast<T*>(FindSlot(&SlotKey<T>::key));
  }
  template <class T>
  void Provide(T* facility) {
    PutSlot(&SlotKey<T>::key, facility);
    OnTeardown([this] { PutSlot(&SlotKey<T>::key, nullptr); });
  }

 protected:
  // Runs the teardown now. A runtime of a layer above calls it first thing in its destructor,
  // while the facilities it holds as members still exist.
  void TearDown();

 private:
  template <class T>
  struct SlotKey {
    static constexpr char key = 0;  // its address names T
  };
  struct Slot {
    const void* key;
    void* facility;
  };
  void* FindSlot(const void* key) const;
  void PutSlot(const void* key, void* facility);

  RuntimeOptions options_;
  PlayerPrefs::Home prefs_;
  std::vector<Slot> slots_;
  std::vector<std::function<void()>> teardown_;
  std::unique_ptr<Engine> engine_;
  Runtime* previous_;
};

}  // namespace zuno
