#pragma once
#include <cereal/archives/portable_binary.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/storage/AtomicFile.h"
#include "game/save/ChallengeEntry.h"

namespace zuno {

using DateTime = std::chrono::system_clock::time_point;

// The value types the save file can hold. The tag is written into the file with every value,
// so a tag is never renumbered or reused; a new type takes the next free number.
template <typename T>
struct SaveValueType;
template <>
struct SaveValueType<int32_t> {
  static constexpr uint32_t tag = 1;
  static constexpr const char* name = "int";
};
template <>
struct SaveValueType<bool> {
  static constexpr uint32_t tag = 2;
  static constexpr const char* name = "bool";
};
template <>
struct SaveValueType<float> {
  static constexpr uint32_t tag = 3;
  static constexpr const char* name = "float";
};
template <>
struct SaveValueType<double> {
  static constexpr uint32_t tag = 4;
  static constexpr const char* name = "double";
};
template <>
struct SaveValueType<std::string> {
  static constexpr uint32_t tag = 5;
  static constexpr const char* name = "string";
};
template <>
struct SaveValueType<DateTime> {
  static constexpr uint32_t tag = 6;
  static constexpr const char* name = "date-time";
};
template <>
struct SaveValueType<std::vector<ChallengeEntry>> {
  static constexpr uint32_t tag = 7;
  static constexpr const char* name = "ChallengeEntry list";
};
template <>
struct SaveValueType<std::vector<int32_t>> {
  static constexpr uint32_t tag = 8;
  static constexpr const char* name = "int list";
};
template <>
struct SaveValueType<int64_t> {
  static constexpr uint32_t tag = 9;
  static constexpr const char* name = "long";
};

template <typename T>
concept SaveValue = requires {
  { SaveValueType<T>::tag } -> std::convertible_to<uint32_t>;
};

// Every stored value travels wrapped in an Item of its own type.
template <typename T>
struct Item {
  T Value{};
  template <class Archive>
  void serialize(Archive& ar) {
    ar(Value);
  }
};

// A value archived where it lies, as its Item would archive it: a list is saved without a copy.
// Only for the types whose Item archives the bare value (not the dates below).
template <typename T>
struct ItemView {
  const T& Value;
  template <class Archive>
  void save(Archive& ar) const {
    ar(Value);
  }
};

// Dates are kept as nanoseconds since the epoch, whatever the clock's own tick.
template <>
struct Item<DateTime> {
  DateTime Value{};
  template <class Archive>
  void save(Archive& ar) const {
    ar(static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Value.time_since_epoch()).count()));
  }
  template <class Archive>
  void load(Archive& ar) {
    int64_t ns = 0;
    ar(ns);
    Value = DateTime(std::chrono::duration_cast<DateTime::duration>(std::chrono::nanoseconds(ns)));
  }
};

// A small typed key-value store held in memory and written whole to one binary file per
// profile ("Save_0.data" in the persistent data folder) at every Save and at quit. The game
// runtime owns the program's one store; DataSerializer's class operations serve it. Main
// thread only.
class SaveStore {
 public:
  static constexpr const char* FILE_NAME = "Save";
  static constexpr size_t INITIAL_SIZE = 64;

  SaveStore();
  ~SaveStore();
  SaveStore(const SaveStore&) = delete;
  SaveStore& operator=(const SaveStore&) = delete;

  // Profile 0, loaded from disk. Called again, it reloads from disk, dropping what memory holds.
  void Setup();

  // Stores the value and writes the file. A key that holds another type is left alone (error
  // in the log) and the file is not written.
  template <SaveValue T>
  void Save(const std::string& key, const T& dataToSave) {
    std::ostream& out = ValueStream();
    {
      cereal::PortableBinaryOutputArchive ar(out);
      if constexpr (std::is_same_v<T, DateTime>)
        ar(Item<T>{dataToSave});
      else
        ar(ItemView<T>{dataToSave});
    }
    PutBytes(key, SaveValueType<T>::tag, SaveValueType<T>::name, ValueBytes());
  }
  void Save(const std::string& key, const char* text) { Save(key, std::string(text)); }

  // The value under `key`; nothing, with an error in the log, when the key is absent or holds
  // another type. Callers check HasKey first when absence is normal.
  template <SaveValue T>
  std::optional<T> Load(const std::string& key) {
    const std::string* bytes = GetBytes(key, SaveValueType<T>::tag, SaveValueType<T>::name);
    if (!bytes) return std::nullopt;
    try {
      std::istringstream in(*bytes);
      cereal::PortableBinaryInputArchive ar(in);
      Item<T> item;
      ar(item);
      return std::move(item.Value);
    } catch (const std::exception& e) {
      LogDecodeError(key, e.what());
      return std::nullopt;
    }
  }

  // A stored whole number in [min, max]. Absent: the fallback. Another type or a number outside:
  // the fallback too, with one warning per key and value (the file keeps it until it is saved
  // over).
  int32_t LoadInt(const std::string& key, int32_t fallback, int32_t min, int32_t max);

  bool HasKey(const std::string& key);
  // Room for `newKeys` keys not stored yet, each with a small value, so that saving them later
  // (in play) takes no memory: their map entries, and the buffers of a file that much larger.
  void Reserve(size_t newKeys);
  // Memory only: the file follows at the next Save, SaveFile or quit.
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes the current profile, then loads the other one. Same index: nothing.
  void ChangeProfile(int profileIndex);
  void SaveFile();
  void LoadFile();
  // Memory becomes the store held in a file's bytes; false (memory empty) when they are not one.
  bool LoadBytes(std::string_view bytes, std::string* why = nullptr);
  static std::string GetFilePath(int profileIndex);

  int currentProfileIndex() const;
  size_t Count();

  // Saves made while one lives reach the file together: it is written once, when the outermost
  // ends, so that a stop leaves all of them on disk or none.
  class Batch {
   public:
    explicit Batch(SaveStore& store) : store_(store) { ++store_.batchDepth_; }
    ~Batch() {
      if (--store_.batchDepth_ == 0 && store_.batchPending_) {
        store_.batchPending_ = false;
        store_.SaveFile();
      }
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    SaveStore& store_;
  };

  struct State;  // what memory holds, and the buffers kept from one write to the next

 private:
  // Reloads when memory does not hold the file of the current profile and data folder.
  void EnsureLoaded();
  // Writes the store unless the file holds these very bytes already.
  void WriteStore(Flush flush);
  void PutBytes(const std::string& key, uint32_t tag, const char* typeName, std::string_view bytes);
  // An emptied stream over a kept buffer, and what was written into it since: a value is
  // archived without memory of its own once the buffer has grown to the largest value.
  std::ostream& ValueStream();
  std::string_view ValueBytes() const;
  const std::string* GetBytes(const std::string& key, uint32_t tag, const char* typeName);
  static void LogDecodeError(const std::string& key, const char* what);

  std::unique_ptr<State> state_;
  int batchDepth_ = 0;
  bool batchPending_ = false;  // a save was asked for while a batch was open
};

}  // namespace zuno
