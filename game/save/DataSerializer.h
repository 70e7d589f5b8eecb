#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/save/SaveStore.h"

namespace zuno {

// The program's key-value save file, as class operations: each serves the store that the
// current game runtime owns (a call outside one is a fault, said before it stops). See SaveStore
// for what each does.
class DataSerializer {
 public:
  static constexpr const char* FILE_NAME = SaveStore::FILE_NAME;
  static constexpr size_t INITIAL_SIZE = SaveStore::INITIAL_SIZE;

  static void Setup() { Store().Setup(); }
  template <SaveValue T>
  static void Save(const std::string& key, const T& dataToSave) {
    Store().Save(key, dataToSave);
  }
  static void Save(const std::string& key, const char* text) { Store().Save(key, text); }
  template <SaveValue T>
  static std::optional<T> Load(const std::string& key) {
    return Store().Load<T>(key);
  }
  static int32_t LoadInt(const std::string& key, int32_t fallback, int32_t min, int32_t max) {
    return Store().LoadInt(key, fallback, min, max);
  }
  static bool HasKey(const std::string& key) { return Store().HasKey(key); }
  static void Reserve(size_t newKeys) { Store().Reserve(newKeys); }
  static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  static void ChangeProfile(int profileIndex) { Store().ChangeProfile(profileIndex); }
  static void SaveFile() { Store().SaveFile(); }
  static void LoadFile() { Store().LoadFile(); }
  static bool LoadBytes(std::string_view bytes, std::string* why = nullptr) { return Store().LoadBytes(bytes, why); }
  static std::string GetFilePath(int profileIndex) { return SaveStore::GetFilePath(profileIndex); }
  // The program calls this when it quits.
  static void OnApplicationQuit() { Store().SaveFile(); }
  static int currentProfileIndex() { return Store().currentProfileIndex(); }
  static size_t Count() { return Store().Count(); }

  class Batch {
   public:
    Batch() : batch_(Store()) {}

   private:
    SaveStore::Batch batch_;
  };

  // The current game runtime's store.
  static SaveStore& Store();
};

}  // namespace zuno
