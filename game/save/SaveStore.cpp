#include "game/save/SaveStore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <system_error>
#include <unordered_map>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PreferenceStore.h"

namespace zuno {
namespace {

// File: magic, layout version, payload length, payload, checksum of the payload. The checksum
// is checked before the payload is parsed, so a damaged file never reaches the decoder.
constexpr std::array<char, 4> kMagic{'Z', 'S', 'A', 'V'};
constexpr uint32_t kLayoutVersion = 1;
constexpr size_t kHeaderSize = 4 + 4 + 8;
constexpr size_t kTrailerSize = 8;
// A few dozen keys take a few kilobytes; anything near this is not a save of ours.
constexpr size_t kMaxFileBytes = size_t{4} << 20;

struct StoredItem {
  uint32_t tag = 0;
  std::string bytes;  // the Item, as its own archive
};


uint64_t Checksum(std::string_view bytes) {  // FNV-1a, 64 bits
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

void PutLE(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint64_t GetLE(std::string_view in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

// An output stream that appends to a string it keeps: emptied, it keeps its memory.
class KeptBuffer : public std::streambuf {
 public:
  std::string bytes;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) bytes.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    bytes.append(s, static_cast<size_t>(n));
    return n;
  }
};

struct KeptStream {
  KeptBuffer buffer;
  std::ostream stream{&buffer};
  std::ostream& Emptied() {
    buffer.bytes.clear();
    stream.clear();
    return stream;
  }
};


}  // namespace

struct SaveStore::State {
  std::unordered_map<std::string, StoredItem> data;
  int profile = 0;
  std::string loadedDir;  // the data folder and profile memory was last loaded from
  int loadedProfile = -1;
  bool writeFailing = false;                       // said once until a write gets through again
  bool notOverwritten = false;                     // the file could not be read nor moved aside
  std::set<std::string, std::less<>> rangeWarned;  // "key=value" out of range, already reported

  KeptStream valueOut;    // one value being saved
  KeptStream payloadOut;  // the store being encoded
  std::vector<const std::pair<const std::string, StoredItem>*> sorted;  // the entries being encoded
  std::string file;                                                     // the file's bytes being written
  // Map entries made ahead of need (Reserve): a new key takes one instead of memory.
  std::vector<std::unordered_map<std::string, StoredItem>::node_type> spareEntries;

  // The bytes the file holds, as last read or written, in one kept buffer; a save that would
  // write them again is skipped. Unknown (after a failed read or write) until the next whole write.
  std::string onDiskBytes;
  bool onDiskKnown = false;
  // The paths of the file memory was last loaded from; none before the first load.
  std::optional<AtomicTarget> loaded;
};

namespace {

using State = SaveStore::State;

// The file's bytes for the store, in a buffer kept from call to call.
const std::string& Encode(State& s) {
  // Sorted keys make the same store give the same bytes.
  auto& entries = s.sorted;
  entries.clear();
  for (const auto& e : s.data) entries.push_back(&e);
  std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });

  {
    cereal::PortableBinaryOutputArchive ar(s.payloadOut.Emptied());
    ar(static_cast<uint64_t>(entries.size()));
    for (const auto* e : entries) ar(e->first, e->second.tag, e->second.bytes);
  }
  const std::string& payload = s.payloadOut.buffer.bytes;

  std::string& file = s.file;
  file.assign(kMagic.begin(), kMagic.end());
  PutLE(file, kLayoutVersion, 4);
  PutLE(file, payload.size(), 8);
  file += payload;
  PutLE(file, Checksum(payload), 8);
  return file;
}

// Walks archived bytes checking every length against what is left, before the decoder trusts a
// length to size an allocation. Only the little-endian archives we write are accepted.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  bool Archive() { return Byte(1); }  // the archive's endianness flag
  bool Byte(uint8_t expected) { return Fixed(1) && static_cast<uint8_t>(bytes_[at_ - 1]) == expected; }
  bool Bool() { return Fixed(1) && static_cast<uint8_t>(bytes_[at_ - 1]) <= 1; }
  bool Fixed(size_t n) {
    if (bytes_.size() - at_ < n) return false;
    at_ += n;
    return true;
  }
  std::optional<uint64_t> Size() {
    if (!Fixed(8)) return std::nullopt;
    return GetLE(bytes_, at_ - 8, 8);
  }
  // A length prefix followed by that many items of `itemBytes` each.
  bool Sized(size_t itemBytes) {
    const auto n = Size();
    return n && *n <= (bytes_.size() - at_) / itemBytes && Fixed(static_cast<size_t>(*n) * itemBytes);
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// The payload: a count, then per entry a key, a type tag and the item's own archive.
bool PayloadFits(std::string_view payload) {
  Cursor c(payload);
  if (!c.Archive()) return false;
  const auto count = c.Size();
  if (!count) return false;
  for (uint64_t i = 0; i < *count; ++i)
    if (!c.Sized(1) || !c.Fixed(4) || !c.Sized(1)) return false;
  return c.AtEnd();
}

// Fills `out` from the file's bytes; false with the reason when they are not a whole save.
bool Decode(std::string_view file, std::unordered_map<std::string, StoredItem>& out, std::string& why) {
  auto fail = [&why](const char* reason) {
    why = reason;
    return false;
  };
  if (file.size() < kHeaderSize + kTrailerSize) return fail("too short");
  if (std::memcmp(file.data(), kMagic.data(), kMagic.size()) != 0) return fail("not a save file");
  if (GetLE(file, 4, 4) != kLayoutVersion) return fail("unknown layout version");
  const uint64_t length = GetLE(file, 8, 8);
  if (length != file.size() - kHeaderSize - kTrailerSize) return fail("truncated or padded");
  const std::string_view payload = file.substr(kHeaderSize, length);
  if (Checksum(payload) != GetLE(file, kHeaderSize + length, 8)) return fail("checksum mismatch");
  // A forged file can carry a valid checksum: its lengths are checked before anything is sized.
  if (!PayloadFits(payload)) return fail("a length does not fit the bytes left");
  try {
    std::istringstream in{std::string(payload)};
    cereal::PortableBinaryInputArchive ar(in);
    uint64_t count = 0;
    ar(count);
    if (count > payload.size()) return fail("impossible entry count");
    out.reserve(std::max<size_t>(SaveStore::INITIAL_SIZE, count));
    for (uint64_t i = 0; i < count; ++i) {
      std::string key;
      StoredItem item;
      ar(key, item.tag, item.bytes);
      if (!out.emplace(std::move(key), std::move(item)).second) return fail("duplicate key");
    }
    if (in.peek() != std::char_traits<char>::eof()) return fail("trailing bytes");
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  return true;
}

const char* TagName(uint32_t tag) {
  switch (tag) {
    case SaveValueType<int32_t>::tag: return SaveValueType<int32_t>::name;
    case SaveValueType<bool>::tag: return SaveValueType<bool>::name;
    case SaveValueType<float>::tag: return SaveValueType<float>::name;
    case SaveValueType<double>::tag: return SaveValueType<double>::name;
    case SaveValueType<std::string>::tag: return SaveValueType<std::string>::name;
    case SaveValueType<DateTime>::tag: return SaveValueType<DateTime>::name;
    case SaveValueType<std::vector<ChallengeEntry>>::tag: return SaveValueType<std::vector<ChallengeEntry>>::name;
    case SaveValueType<std::vector<int32_t>>::tag: return SaveValueType<std::vector<int32_t>>::name;
    case SaveValueType<int64_t>::tag: return SaveValueType<int64_t>::name;
    default: return "unknown type";
  }
}

// The stored bytes of one value hold exactly one value of its type, and booleans are 0 or 1.
bool ItemFits(uint32_t tag, std::string_view bytes) {
  Cursor c(bytes);
  if (!c.Archive()) return false;
  bool ok = false;
  switch (tag) {
    case SaveValueType<int32_t>::tag: ok = c.Fixed(4); break;
    case SaveValueType<bool>::tag: ok = c.Bool(); break;
    case SaveValueType<float>::tag: ok = c.Fixed(4); break;
    case SaveValueType<double>::tag: ok = c.Fixed(8); break;
    case SaveValueType<std::string>::tag: ok = c.Sized(1); break;
    case SaveValueType<DateTime>::tag: ok = c.Fixed(8); break;
    case SaveValueType<std::vector<int32_t>>::tag: ok = c.Sized(4); break;
    case SaveValueType<int64_t>::tag: ok = c.Fixed(8); break;
    case SaveValueType<std::vector<ChallengeEntry>>::tag: {
      const auto n = c.Size();
      ok = n.has_value();
      for (uint64_t i = 0; ok && i < *n; ++i) ok = c.Fixed(4) && c.Bool() && c.Bool() && c.Bool();
      break;
    }
    default: break;
  }
  return ok && c.AtEnd();
}


void ResetStore(State& s) {
  s.data.clear();
  s.data.reserve(SaveStore::INITIAL_SIZE);
}

// Copies an unreadable file beside itself before the next save replaces it.
std::filesystem::path KeepUnreadableCopy(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::path candidate;
  for (int i = 0; i < 10; ++i) {
    candidate = file;
    candidate += i == 0 ? std::string(".bad") : ".bad." + std::to_string(i);
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec)) break;
    if (auto existing = ReadWholeFile(candidate, kMaxFileBytes); existing && *existing == bytes) return candidate;
  }
  std::string error;
  if (!WriteFileAtomically(candidate, bytes, &error)) {
    Log::Error("Cannot keep a copy of the unreadable save file: " + error);
    return {};
  }
  return candidate;
}

std::string Quote(const std::string& key) { return "\"" + key + "\""; }

}  // namespace

SaveStore::SaveStore() : state_(std::make_unique<State>()) {}
SaveStore::~SaveStore() = default;

void SaveStore::EnsureLoaded() {
  // A save before Setup (or after the data folder moved) must not replace the file with a
  // store that never read it.
  // Asked before every read and write: compared by its parts, without building the path.
  const State& s = *state_;
  if (!s.loaded || s.loadedProfile != s.profile || s.loadedDir != Application::persistentDataPath().native())
    LoadFile();
}

void SaveStore::Setup() {
  state_->profile = 0;
  LoadFile();
}

std::string SaveStore::GetFilePath(int profileIndex) {
  return (Application::persistentDataPath() / (std::string(FILE_NAME) + "_" + std::to_string(profileIndex) + ".data"))
      .string();
}

void SaveStore::LoadFile() {
  state_->rangeWarned.clear();
  state_->loaded.emplace(GetFilePath(state_->profile));
  state_->loadedDir = Application::persistentDataPath().native();
  state_->loadedProfile = state_->profile;
  ResetStore(*state_);
  const std::filesystem::path& file = state_->loaded->target;
  std::error_code ec;
  state_->onDiskKnown = false;
  state_->notOverwritten = false;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
    // A first start leaves a valid empty store on disk. It is only the default a missing file
    // reads as, so it is not waited for on the disk.
    WriteStore(Flush::Skip);
    return;
  }
  std::string error;
  const std::optional<std::string> bytes = ReadWholeFile(file, kMaxFileBytes, &error);
  if (!bytes) {
    // What it holds is unknown: it is never written over. Moved aside, it is kept as it is and a
    // fresh store takes its name; where it cannot be moved, nothing is saved over it.
    std::string moveError;
    const std::filesystem::path kept = MoveAside(file, &moveError);
    if (!kept.empty()) {
      Log::Warning("Save file " + file.string() + " cannot be read (" + error + "); it is kept at " + kept.string() +
                   " and an empty store is started");
      WriteStore(Flush::Always);
    } else {
      state_->notOverwritten = true;
      Log::Error("Save file " + file.string() + " cannot be read (" + error + ") and " + moveError +
                 "; it is not written over, so this session's progress in it is not saved");
    }
    return;
  }
  if (bytes->empty()) {
    Log::Warning("Save file " + file.string() + " is empty; starting with an empty store");
    return;
  }
  std::string why;
  if (LoadBytes(*bytes, &why)) {
    state_->onDiskBytes.assign(*bytes);
    state_->onDiskKnown = true;
  } else {
    const std::filesystem::path copy = KeepUnreadableCopy(file, *bytes);
    Log::Warning("Save file " + file.string() + " is unreadable (" + why + "); starting with an empty store" +
                 (copy.empty() ? std::string() : ", a copy is kept at " + copy.string()));
  }
}

bool SaveStore::LoadBytes(std::string_view bytes, std::string* why) {
  std::unordered_map<std::string, StoredItem> loaded;
  std::string reason;
  ResetStore(*state_);
  if (!Decode(bytes, loaded, reason)) {
    if (why) *why = reason;
    return false;
  }
  state_->data = std::move(loaded);
  return true;
}

void SaveStore::SaveFile() {
  EnsureLoaded();
  if (batchDepth_ > 0) {
    batchPending_ = true;
    return;
  }
  WriteStore(Flush::Always);
}

void SaveStore::WriteStore(Flush flush) {
  if (state_->notOverwritten) return;  // said when it was found
  std::error_code ec;
  if (state_->onDiskKnown && !std::filesystem::exists(std::filesystem::symlink_status(state_->loaded->target, ec))) {
    // The file (or the whole save folder) was removed while the game ran: both stores are made
    // again from what the game holds.
    Log::Warning("Save file " + state_->loaded->target.string() +
                 " was removed while the game ran; it is written again from what the game holds");
    state_->onDiskKnown = false;
    PlayerPrefs::RestoreIfRemoved();
  }
  // Called with the store loaded: the file is the one it was loaded from.
  const std::string& bytes = Encode(*state_);
  if (state_->onDiskKnown && state_->onDiskBytes == bytes && !state_->writeFailing) return;  // the file holds it already
  std::string error;
  state_->onDiskKnown = false;
  if (!WriteFileAtomically(*state_->loaded, bytes, &error, flush)) {
    // Memory keeps every value and the next save writes them all; the old file stays whole.
    if (!state_->writeFailing)
      Log::Error("Progress cannot be saved: cannot write save file " + state_->loaded->target.string() + ": " + error +
                 "; play goes on and saving resumes when it can");
    state_->writeFailing = true;
    return;
  }
  state_->onDiskBytes.assign(bytes);
  state_->onDiskKnown = true;
  if (state_->writeFailing) {
    state_->writeFailing = false;
    Log::Info("Save file " + state_->loaded->target.string() + ": progress is saved again");
  }
}


std::ostream& SaveStore::ValueStream() { return state_->valueOut.Emptied(); }
std::string_view SaveStore::ValueBytes() const { return state_->valueOut.buffer.bytes; }

void SaveStore::PutBytes(const std::string& key, uint32_t tag, const char* typeName, std::string_view bytes) {
  EnsureLoaded();
  auto it = state_->data.find(key);
  if (it != state_->data.end() && it->second.tag != tag) {
    Log::Error("DataSerializer: " + Quote(key) + " holds a value of type " + TagName(it->second.tag) +
               "; a value of type " + typeName + " was not saved");
    return;
  }
  if (it != state_->data.end()) {
    it->second.bytes.assign(bytes);
  } else if (!state_->spareEntries.empty()) {
    auto entry = std::move(state_->spareEntries.back());
    state_->spareEntries.pop_back();
    entry.key().assign(key);
    entry.mapped().tag = tag;
    entry.mapped().bytes.assign(bytes);
    state_->data.insert(std::move(entry));
  } else {
    state_->data.emplace(key, StoredItem{tag, std::string(bytes)});
  }
  SaveFile();
}

void SaveStore::Reserve(size_t newKeys) {
  EnsureLoaded();
  // A key and a small value of a new entry fit without memory of their own; a file of that
  // many more entries fits the encoding buffers.
  constexpr size_t kKeyRoom = 48, kValueRoom = 16, kFileRoomPerKey = kKeyRoom + kValueRoom + 32;
  state_->spareEntries.reserve(newKeys);
  while (state_->spareEntries.size() < newKeys) {
    std::unordered_map<std::string, StoredItem> maker;
    std::string key;
    key.reserve(kKeyRoom);
    StoredItem item;
    item.bytes.reserve(kValueRoom);
    maker.emplace(std::move(key), std::move(item));
    state_->spareEntries.push_back(maker.extract(maker.begin()));
  }
  state_->data.reserve(state_->data.size() + newKeys);
  state_->sorted.reserve(state_->data.size() + newKeys);
  const size_t fileBytes = Encode(*state_).size() + newKeys * kFileRoomPerKey;
  for (std::string* buffer : {&state_->file, &state_->payloadOut.buffer.bytes, &state_->onDiskBytes})
    if (buffer->capacity() < fileBytes) buffer->reserve(fileBytes);
}

const std::string* SaveStore::GetBytes(const std::string& key, uint32_t tag, const char* typeName) {
  EnsureLoaded();
  auto it = state_->data.find(key);
  if (it == state_->data.end()) {
    Log::Error("DataSerializer: no value under " + Quote(key));
    return nullptr;
  }
  if (it->second.tag != tag) {
    Log::Error("DataSerializer: " + Quote(key) + " holds a value of type " + TagName(it->second.tag) + ", not " +
               typeName);
    return nullptr;
  }
  if (!ItemFits(tag, it->second.bytes)) {
    Log::Error("DataSerializer: the value under " + Quote(key) + " is not a whole " + typeName);
    return nullptr;
  }
  return &it->second.bytes;
}

int32_t SaveStore::LoadInt(const std::string& key, int32_t fallback, int32_t min, int32_t max) {
  EnsureLoaded();
  const auto it = state_->data.find(key);
  if (it == state_->data.end()) return fallback;
  std::string held;
  if (it->second.tag == SaveValueType<int32_t>::tag && ItemFits(it->second.tag, it->second.bytes)) {
    // After the archive's endianness flag, little-endian as ItemFits has checked.
    const auto v = static_cast<int32_t>(GetLE(it->second.bytes, 1, 4));
    if (v >= min && v <= max) return v;
    held = std::to_string(v);
  } else {
    held = std::string("a value of type ") + TagName(it->second.tag);
  }
  if (state_->rangeWarned.insert(key + "=" + held).second)
    Log::Warning("Save file value " + Quote(key) + " holds " + held + ", not a whole number from " +
                 std::to_string(min) + " to " + std::to_string(max) + "; " + std::to_string(fallback) + " is used");
  return fallback;
}

void SaveStore::LogDecodeError(const std::string& key, const char* what) {
  Log::Error("DataSerializer: the value under " + Quote(key) + " cannot be decoded: " + what);
}

bool SaveStore::HasKey(const std::string& key) {
  EnsureLoaded();
  return state_->data.contains(key);
}

void SaveStore::DeleteKey(const std::string& key) {
  EnsureLoaded();
  state_->data.erase(key);
}

void SaveStore::DeleteAll() {
  EnsureLoaded();
  ResetStore(*state_);
}

void SaveStore::ChangeProfile(int profileIndex) {
  EnsureLoaded();
  if (profileIndex == state_->profile) return;
  WriteStore(Flush::Always);  // the profile it belongs to, even inside a batch
  batchPending_ = false;
  state_->profile = profileIndex;
  LoadFile();
}

int SaveStore::currentProfileIndex() const { return state_->profile; }

size_t SaveStore::Count() {
  EnsureLoaded();
  return state_->data.size();
}

}  // namespace zuno
