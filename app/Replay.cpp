#include "app/Replay.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/storage/AtomicFile.h"
#include "engine/ui/UIFlow.h"

namespace zuno::app {
namespace {

constexpr std::string_view kMagic = "zuno-replay 1";
ReplayRecorder* g_recorder = nullptr;

// Floats as exact hexadecimal text: a replay must feed the very same numbers.
std::string Exact(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%a", static_cast<double>(v));
  return buffer;
}
bool ParseExact(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return end && *end == '\0' && !text.empty();
}
// Button ids and typed text go out as hexadecimal bytes, so that no character can break a line.
std::string Hex(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
bool Unhex(const std::string& s, std::string& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    const std::string byte = s.substr(i, 2);
    char* end = nullptr;
    const long v = std::strtol(byte.c_str(), &end, 16);
    if (!end || *end != '\0') return false;
    out += static_cast<char>(v);
  }
  return true;
}

}  // namespace

std::filesystem::path Replay::StoreFolder(const std::filesystem::path& file) {
  return std::filesystem::path(file.string() + ".store");
}

bool Replay::Write(const std::filesystem::path& file, std::string* why) const {
  std::ostringstream out;
  long total = 0;
  for (const ReplayFrame& f : frames) total += f.repeat;
  out << kMagic << "\nversion " << version << "\nseed " << seed << "\nsize " << width << "x" << height << "\nframes "
      << total << "\nstart " << challenge << ' ' << (unlockAll ? 1 : 0);
  if (birthDate) out << ' ' << (*birthDate)[0] << ' ' << (*birthDate)[1] << ' ' << (*birthDate)[2];
  out << "\n";
  // One line per frame: dt, pointer x and y, button flags (held, down, up), then tagged items.
  for (const ReplayFrame& f : frames) {
    out << Exact(f.dt) << ' ' << Exact(f.pointer.x) << ' ' << Exact(f.pointer.y) << ' ' << (f.held ? 'h' : '-')
        << (f.down ? 'd' : '-') << (f.up ? 'u' : '-');
    for (KeyCode k : f.keysDown) out << " k+" << k;
    for (KeyCode k : f.keysUp) out << " k-" << k;
    if (!f.text.empty()) out << " t:" << Hex(f.text);
    for (const std::string& p : f.presses) out << " p:" << Hex(p);
    if (f.wheel != 0.f) out << " w:" << Exact(f.wheel);
    if (f.repeat > 1) out << " x" << f.repeat;
    out << '\n';
  }
  return WriteFileAtomically(file, out.str(), why);
}

std::optional<Replay> Replay::Read(const std::filesystem::path& file, std::string* why) {
  auto fail = [&](const std::string& what) -> std::optional<Replay> {
    if (why) *why = what;
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return fail("is not a replay");
  Replay r;
  size_t count = 0;
  for (int i = 0; i < 5; ++i) {
    if (!std::getline(in, line)) return fail("ends in its header");
    std::istringstream h(line);
    std::string key;
    h >> key;
    if (key == "version") {
      h >> r.version;
    } else if (key == "seed") {
      h >> r.seed;
    } else if (key == "size") {
      char x = 0;
      h >> r.width >> x >> r.height;
      if (x != 'x') return fail("has a bad size line");
    } else if (key == "frames") {
      h >> count;
    } else if (key == "start") {
      int unlock = 0;
      h >> r.challenge >> unlock;
      r.unlockAll = unlock != 0;
      std::array<int, 3> d{};
      if (h >> d[0] >> d[1] >> d[2]) r.birthDate = d;
      h.clear();
    } else {
      return fail("has an unknown header line '" + line + "'");
    }
    if (h.fail()) return fail("has a bad header line '" + line + "'");
  }
  size_t total = 0;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string dt, x, y, flags, item;
    l >> dt >> x >> y >> flags;
    ReplayFrame f;
    if (!ParseExact(dt, f.dt) || !ParseExact(x, f.pointer.x) || !ParseExact(y, f.pointer.y) || flags.size() != 3)
      return fail("has a bad frame at line " + std::to_string(r.frames.size() + 6));
    f.held = flags[0] == 'h';
    f.down = flags[1] == 'd';
    f.up = flags[2] == 'u';
    while (l >> item) {
      bool ok = true;
      if (item.starts_with("k+"))
        f.keysDown.push_back(std::atoi(item.c_str() + 2));
      else if (item.starts_with("k-"))
        f.keysUp.push_back(std::atoi(item.c_str() + 2));
      else if (item.starts_with("t:"))
        ok = Unhex(item.substr(2), f.text);
      else if (item.starts_with("w:"))
        ok = ParseExact(item.substr(2), f.wheel);
      else if (item.starts_with("p:"))
        ok = Unhex(item.substr(2), f.presses.emplace_back());
      else if (item.starts_with("x"))
        ok = (f.repeat = std::atoi(item.c_str() + 1)) >= 1;
      else
        ok = false;
      if (!ok) return fail("has a bad item '" + item + "' at line " + std::to_string(r.frames.size() + 6));
    }
    total += f.repeat;
    r.frames.push_back(std::move(f));
  }
  if (total != count)
    return fail("is cut short: " + std::to_string(total) + " of " + std::to_string(count) + " frames");
  return r;
}

bool SnapshotStore(const std::filesystem::path& saveDir, const std::filesystem::path& replayFile, std::string* why) {
  namespace fs = std::filesystem;
  const fs::path target = Replay::StoreFolder(replayFile);
  std::error_code ec;
  fs::remove_all(target, ec);
  fs::create_directories(target, ec);
  if (ec || !fs::exists(saveDir, ec)) {
    if (ec && why) *why = ec.message();
    return !ec;
  }
  // A recording written inside the save folder keeps neither itself nor its own copy of the
  // store in that copy (a copy of a folder into itself never ends).
  const auto same = [](const fs::path& a, const fs::path& b) {
    std::error_code e;
    return fs::exists(b, e) && fs::equivalent(a, b, e);
  };
  for (const fs::directory_entry& entry : fs::directory_iterator(saveDir, ec)) {
    if (same(entry.path(), target) || same(entry.path(), replayFile)) continue;
    fs::copy(entry.path(), target / entry.path().filename(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) break;
  }
  if (ec && why) *why = ec.message();
  return !ec;
}

std::optional<std::filesystem::path> RestoreStore(const std::filesystem::path& replayFile, std::string* why) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "zuno-replay-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    if (why) *why = "no temporary folder";
    return std::nullopt;
  }
  const fs::path dir = pattern;
  const fs::path source = Replay::StoreFolder(replayFile);
  std::error_code ec;
  if (fs::exists(source, ec)) fs::copy(source, dir, fs::copy_options::recursive, ec);
  if (ec) {
    if (why) *why = "its store " + source.string() + " cannot be copied: " + ec.message();
    return std::nullopt;
  }
  return dir;
}

bool PressButtonRecorded(std::string_view id) {
  UIFlow* flow = UIFlow::Current();
  if (!flow || !flow->PressButton(id)) return false;
  if (g_recorder) g_recorder->NotePress(id);
  return true;
}

ReplayRecorder::ReplayRecorder(uint64_t seed, int width, int height) {
  replay_.version = ZUNO_VERSION;
  replay_.seed = seed;
  replay_.width = width;
  replay_.height = height;
  g_recorder = this;
}

ReplayRecorder::~ReplayRecorder() {
  if (g_recorder == this) g_recorder = nullptr;
}

ReplayRecorder* ReplayRecorder::Current() { return g_recorder; }

void ReplayRecorder::Capture(float dt) {
  ReplayFrame f;
  f.dt = dt;
  f.pointer = Input::mousePosition();
  f.held = Input::PointerHeld();
  f.down = Input::GetMouseButtonDown(0);
  f.up = Input::GetMouseButtonUp(0);
  f.keysDown.assign(Input::keysDownThisFrame().begin(), Input::keysDownThisFrame().end());
  f.keysUp.assign(Input::keysUpThisFrame().begin(), Input::keysUpThisFrame().end());
  f.text = Input::inputString();
  f.wheel = Input::wheel();
  f.presses = std::move(pending_);
  pending_.clear();
  if (!replay_.frames.empty()) {
    ReplayFrame& last = replay_.frames.back();
    if (f.Quiet() && last.Quiet() && f.dt == last.dt && f.pointer == last.pointer && f.held == last.held) {
      ++last.repeat;
      return;
    }
  }
  replay_.frames.push_back(std::move(f));
}

long ReplayPlayer::FrameCount() const {
  long total = 0;
  for (const ReplayFrame& f : replay_.frames) total += f.repeat;
  return total;
}

float ReplayPlayer::NextFrame() { return next_ < replay_.frames.size() ? replay_.frames[next_].dt : 1.f / 60.f; }

void ReplayPlayer::BeforeFrame() {
  if (next_ >= replay_.frames.size()) return;
  const ReplayFrame& f = replay_.frames[next_];
  if (++repeated_ >= f.repeat) {
    repeated_ = 0;
    ++next_;
  }
  if (f.down) Input::PointerDown(f.pointer);
  if (f.up) Input::PointerUp(f.pointer);
  if (!f.down && !f.up) Input::SetPointer(f.pointer);
  // A press and a release held over: down, up, then down again within one frame.
  if (f.down && f.up && f.held) Input::PointerDown(f.pointer);
  for (KeyCode k : f.keysDown) Input::KeyDown(k);
  for (KeyCode k : f.keysUp) Input::KeyUp(k);
  if (!f.text.empty()) Input::AddText(f.text);
  if (f.wheel != 0.f) Input::AddWheel(f.wheel);
  for (const std::string& id : f.presses)
    if (UIFlow* flow = UIFlow::Current()) flow->PressButton(id);
}

}  // namespace zuno::app
