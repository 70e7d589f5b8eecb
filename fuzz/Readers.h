#pragma once
// Each reader of outside data, fed one input the way the game meets it. The fuzz targets and
// the replay of their saved inputs in the ordinary tests share these, so an input that once
// broke a reader is read again by every test run.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/Replay.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SettingsFile.h"
#include "engine/tutorial/Tutorial.h"
#include "game/board/ChallengeLevel.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/DataSerializer.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/save/StoredKeys.h"
#include "game/services/ServerTimeHandler.h"

namespace zuno::fuzz {

// One runtime over a private folder for the whole process; the preference store keeps its
// writes in memory (an open batch), so an input costs no disk commit.
class ReaderRig {
 public:
  static ReaderRig& Get() {
    if (!Slot()) Slot().reset(new ReaderRig());
    return *Slot();
  }
  // Tears the runtime down, for a process that goes on to build runtimes of its own.
  static void Reset() { Slot().reset(); }
  const std::filesystem::path& folder() const { return folder_; }
  ~ReaderRig() {
    batch_.reset();
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  static std::unique_ptr<ReaderRig>& Slot() {
    static std::unique_ptr<ReaderRig> rig;
    return rig;
  }
  ReaderRig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuno-readers-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    Log::SetConsoleEnabled(false);
    RuntimeOptions o;
    o.persistentDataPath = folder_;
    o.streamingAssetsPath = folder_;
    runtime_ = std::make_unique<Runtime>(o);
    runtime_->Provide(&saveFile_);
    runtime_->Provide(&announced_);
    batch_ = std::make_unique<PlayerPrefs::Batch>();
    DataSerializer::Setup();
  }
  std::filesystem::path folder_;
  SaveStore saveFile_;  // these two outlive the runtime that serves them
  PlayerPrefsManager::Notifications announced_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<PlayerPrefs::Batch> batch_;
};

// Reads every stored key as every type the game keeps.
inline void ReadEveryValue() {
  for (const auto& key : keys::kAll) {
    const std::string name(key.name);
    if (!DataSerializer::HasKey(name)) continue;
    (void)DataSerializer::Load<int32_t>(name);
    (void)DataSerializer::Load<bool>(name);
    (void)DataSerializer::Load<float>(name);
    (void)DataSerializer::Load<double>(name);
    (void)DataSerializer::Load<std::string>(name);
    (void)DataSerializer::Load<DateTime>(name);
    (void)DataSerializer::Load<std::vector<ChallengeEntry>>(name);
    (void)DataSerializer::Load<std::vector<int32_t>>(name);
    (void)DataSerializer::Load<int64_t>(name);
  }
}

// Save_0.data as found on disk.
inline void ReadSaveFile(std::string_view bytes) {
  ReaderRig::Get();
  DataSerializer::LoadBytes(bytes);
  ReadEveryValue();
}

// The payload behind a valid checksum, as a forged file would carry it.
inline std::string SealSavePayload(std::string_view payload) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : payload) h = (h ^ c) * 1099511628211ull;
  auto le = [](uint64_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
  };
  return "ZSAV" + le(1, 4) + le(payload.size(), 8) + std::string(payload) + le(h, 8);
}
inline void ReadSavePayload(std::string_view payload) { ReadSaveFile(SealSavePayload(payload)); }

// The board save string, through the parser and the board's own limits.
inline void ReadBoardSave(std::string_view text) {
  ReaderRig::Get();
  (void)PlayerPrefsManager::FitToBoard(PlayerPrefsManager::ParseBoardSaveString(text));
}

// The skin string and the stored numbers, as the game reads them: text up to the first NUL is
// the skin string, then each 4 bytes are one number for the next key.
inline void ReadPreferenceValues(std::string_view bytes) {
  ReaderRig::Get();
  const size_t nul = bytes.find('\0');
  PlayerPrefs::SetString(keys::SkinArray.name, bytes.substr(0, nul));
  bytes.remove_prefix(nul == std::string_view::npos ? bytes.size() : nul + 1);
  const std::string_view numbers[] = {keys::LevelRecord.name,  keys::StarsStock.name,      keys::CurrentLevel.name,
                                      keys::BallCount.name,    keys::CheckpointLevel.name, keys::ContinueStock.name,
                                      keys::SelectedSkin.name, keys::GameOverCount.name,   keys::Language.name,
                                      keys::AudioEnabled.name};
  for (std::string_view key : numbers) {
    if (bytes.size() < 4) break;
    int32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v = static_cast<int32_t>(static_cast<uint32_t>(v) | uint32_t(uint8_t(bytes[i])) << (8 * i));
    bytes.remove_prefix(4);
    PlayerPrefs::SetInt(key, v);
  }
  (void)PlayerPrefsManager::GetUnlockedSkins();
  (void)PlayerPrefsManager::GetLockedSkins();
  PlayerPrefsManager::UnlockSkinByIndex(PlayerPrefsManager::GetSelectedSkinIndex());
  (void)PlayerPrefsManager::GetLevelRecord();
  PlayerPrefsManager::CheckNewLevelRecord(PlayerPrefsManager::GetSavedLevel() + 1);
  PlayerPrefsManager::IncreasePlayerStarStock(PlayerPrefsManager::GetSavedBallCount());
  PlayerPrefsManager::SpendPlayerStarStock(PlayerPrefsManager::GetCheckpointLevel());
  PlayerPrefsManager::IncrementGameOverCount();
  (void)PlayerPrefsManager::IsContinueAvailable();
  (void)PlayerPrefsManager::GetLang();
  (void)PlayerPrefsManager::ToggleAudio();
}

// A settings file in the save folder.
inline void ReadSettings(std::string_view bytes) {
  ReaderRig::Get();
  SettingsFile settings;
  settings.MergeText(bytes, SettingsFile::kFileName);
  (void)settings.GetString("any");
  (void)settings.GetNumber("any", 1, 0, 10);
  (void)settings.GetBool("any", true);
}

// A challenge level file.
inline void ReadLevelFile(std::string_view bytes) {
  const LevelFile::ReadResult r = LevelFile::Read(bytes);
  if (!r.level) return;
  // What was read writes back to the same level.
  const LevelFile::ReadResult again = LevelFile::Read(LevelFile::Write(*r.level));
  if (!again.level) __builtin_trap();
}

// The time endpoint's answer body.
inline void ReadServerTime(std::string_view body) { (void)ServerTimeHandler::getDateTimeFromString(body); }

// The bytes as a file in the rig's folder, for the readers that take a path.
inline std::filesystem::path AsFile(std::string_view bytes, const char* name) {
  const std::filesystem::path file = ReaderRig::Get().folder() / name;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

// A recording handed to --replay.
inline void ReadRecording(std::string_view bytes) {
  std::string why;
  (void)app::Replay::Read(AsFile(bytes, "input.replay"), &why);
}

// A language file of the packaged data.
inline void ReadLanguageFile(std::string_view bytes) {
  AsFile(bytes, LocalizationManager::FileNameFor(LANGUAGES::EN));  // the rig's folder is the packaged data
  LocalizationManager manager;
  manager.SetLang(LANGUAGES::EN);
  (void)manager.GetText(LocalizationManager::MENU_PLAY_LEVEL);
}

// The tutorial sequence of the packaged data, and every stage of what it reads.
inline void ReadTutorials(std::string_view bytes) {
  const auto tutorials = ParseTutorials(std::string(bytes));
  if (!tutorials) return;
  size_t seen = 0;
  for (const Tutorial& t : *tutorials)
    for (const TutorialStage& s : t.stages) seen += s.pointers.size() + s.onStart.size() + s.text.size();
  (void)seen;
}

// The mascot's skeleton: read, then posed in every animation with every skin, as the game
// shows it.
inline void ReadSkeleton(std::string_view bytes) {
  const SkeletonDataPtr data = SkeletonData::LoadJson(bytes, "input.json");
  if (!data) return;
  Skeleton skeleton(data);
  AnimationState state(data);
  for (const SkinPtr& skin : data->skins())
    if (skin) skeleton.SetSkin(skin->name());
  for (const Animation& animation : data->animations()) {
    state.SetAnimation(0, animation.name, true);
    for (int step = 0; step < 3; ++step) {
      state.Update(0.25f);
      state.Apply(skeleton);
      skeleton.UpdateWorldTransform();
    }
  }
}

struct Reader {
  const char* name;  // the fuzz target and the folder of its saved inputs
  void (*read)(std::string_view);
};
inline constexpr Reader kReaders[] = {
    {"save_file", ReadSaveFile},         {"save_payload", ReadSavePayload},
    {"board_save", ReadBoardSave},       {"preference_values", ReadPreferenceValues},
    {"settings", ReadSettings},          {"level_file", ReadLevelFile},
    {"server_time", ReadServerTime},     {"recording", ReadRecording},
    {"language_file", ReadLanguageFile}, {"tutorials", ReadTutorials},
    {"skeleton", ReadSkeleton},
};

}  // namespace zuno::fuzz
