/*
 * Records a run as a text file and plays it back. Once a frame the recorder samples Input, adds
 * the button presses and developer actions noted since the last sample, and folds repeated quiet
 * frames into one; Write() turns that into a header and a line per frame. Read() accepts only what
 * fits the format and its limits, and the player feeds the frames back through Input, UIFlow and
 * the developer page. The save folder is copied beside the recording and restored to a temporary
 * folder. Recording goes through one global pointer, so calls reach the recorder made last.
 */
#include "app/Replay.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "app/CommandLine.h"
#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "engine/ui/UIFlow.h"
#include "game/devtools/DebugOptions.h"
#include "game/screens/ChallengeSections.h"

namespace zuno::app {
namespace {

// Must match the file's whole first line.
constexpr std::string_view kMagic = "zuno-replay 1";
constexpr int kChallenges = kChallengeSectionRanges.back().last;
// Not owned: the recorder's constructor sets it and its destructor clears it. Null means that
// presses and actions run without being noted.
ReplayRecorder* g_recorder = nullptr;

// Floats as exact hexadecimal text: a replay must feed the very same numbers.
std::string Exact(float v) {
  // 0.5 comes out as "0x1p-1". The longest finite float takes 16 characters in this form, well
  // within the buffer.
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%a", static_cast<double>(v));
  return buffer;
}
bool ParseExact(std::string_view word, float& out) {
  // strtof needs a terminated string, which a view into the file is not, hence the copy; the limit
  // of 32 leaves room for the terminator.
  if (word.empty() || word.size() > 32) return false;
  char text[33];
  word.copy(text, word.size());
  text[word.size()] = '\0';
  char* end = nullptr;
  out = std::strtof(text, &end);
  // The whole word must be used up, so "0x1p-1z" is refused, and so are infinity and NaN, which
  // strtof would accept.
  return end == text + word.size() && std::isfinite(out);
}
// A whole word of decimal digits within [min, max].
template <typename T>
bool Number(std::string_view word, T& out, T min, T max) {
  // `out` may already hold the number when its range is refused, so on false the caller has to
  // drop what it was filling.
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && ptr == word.data() + word.size() && !word.empty() && out >= min && out <= max;
}
// Several spaces count as one, and no other character separates: a tab or carriage return stays in
// its word and makes it fail later. The words are views into the line and live no longer than its
// text.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}
// Button ids and typed text go out as hexadecimal bytes, so that no character can break a line.
std::string Hex(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Taken as unsigned: a negative char would index before the digits. "A" (65) becomes "41", high
  // half first.
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
bool Unhex(std::string_view s, std::string& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    unsigned v = 0;
    // Both characters must be digits: "4g" stops after one and is refused. On false, `out` may
    // hold the bytes read so far.
    const auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
    if (ec != std::errc() || ptr != s.data() + i + 2) return false;
    out += static_cast<char>(v);
  }
  return true;
}

}  // namespace

// Appended to the full name, not put in place of its extension: "run.txt" gives "run.txt.store".
std::filesystem::path Replay::StoreFolder(const std::filesystem::path& file) {
  return std::filesystem::path(file.string() + ".store");
}

bool Replay::Write(const std::filesystem::path& file, std::string* why) const {
  std::ostringstream out;
  long total = 0;
  // The header counts frames as played, not lines: a line with x120 adds 120. Read() checks its
  // own sum against this number.
  for (const ReplayFrame& f : frames) total += f.repeat;
  out << kMagic << "\nversion " << version << "\nseed " << seed << "\nsize " << width << "x" << height << "\nframes "
      << total << "\nstart " << challenge << ' ' << (unlockAll ? 1 : 0);
  // Left out when not set. Read() tells the two forms apart by their number of words, three or
  // six.
  if (birthDate) out << ' ' << (*birthDate)[0] << ' ' << (*birthDate)[1] << ' ' << (*birthDate)[2];
  out << "\ninterstitials " << (interstitials ? 1 : 0) << "\n";
  // One line per frame: dt, pointer x and y, button flags (held, down, up), then tagged items.
  for (const ReplayFrame& f : frames) {
    out << Exact(f.dt) << ' ' << Exact(f.pointer.x) << ' ' << Exact(f.pointer.y) << ' ' << (f.held ? 'h' : '-')
        << (f.down ? 'd' : '-') << (f.up ? 'u' : '-');
    for (KeyCode k : f.keysDown) out << " k+" << k;
    for (KeyCode k : f.keysUp) out << " k-" << k;
    if (!f.text.empty()) out << " t:" << Hex(f.text);
    for (const ReplayCall& c : f.calls) out << (c.kind == ReplayCall::Kind::Press ? " p:" : " a:") << Hex(c.id);
    // What is at its default is not written, and Read() starts each frame from the same defaults.
    // The stick is different: 0 is a value it can change to, so its presence is what counts.
    if (f.wheel != 0.f) out << " w:" << Exact(f.wheel);
    if (f.stick) out << " s:" << Exact(*f.stick);
    if (f.kind) out << " i:" << static_cast<int>(*f.kind);
    if (f.repeat > 1) out << " x" << f.repeat;
    out << '\n';
  }
  return WriteFileAtomically(file, out.str(), why);
}

namespace {

// Cut at 80 characters, so that a broken file cannot fill the message with one endless line.
std::string Quoted(std::string_view line) { return "'" + std::string(line.substr(0, 80)) + "'"; }

// One header line, its words split: false if they are not what the line takes.
bool ReadHeaderLine(const std::vector<std::string_view>& words, Replay& r, uint64_t& count) {
  // Read() has already checked that there is a word and that it is the expected key, so whatever
  // matches none of the names below is the start line.
  const std::string_view key = words[0];
  if (key == "version") {
    if (words.size() != 2 || words[1].size() > Replay::kMaxVersionLength) return false;
    r.version = words[1];
    return true;
  }
  if (key == "seed")
    return words.size() == 2 && Number(words[1], r.seed, uint64_t{0}, std::numeric_limits<uint64_t>::max());
  if (key == "size") {
    // A wrong number of words and a missing 'x' both end as npos, and one test refuses them.
    const size_t x = words.size() == 2 ? words[1].find('x') : std::string_view::npos;
    return x != std::string_view::npos && Number(words[1].substr(0, x), r.width, kMinSide, kMaxSide) &&
           Number(words[1].substr(x + 1), r.height, kMinSide, kMaxSide);
  }
  if (key == "frames") return words.size() == 2 && Number(words[1], count, uint64_t{1}, uint64_t{Replay::kMaxFrames});
  if (key == "interstitials") {
    int on = 0;
    if (words.size() != 2 || !Number(words[1], on, 0, 1)) return false;
    r.interstitials = on != 0;
    return true;
  }
  // start CHALLENGE UNLOCK_ALL [YEAR MONTH DAY]
  int unlock = 0;
  if (!(words.size() == 3 || words.size() == 6) || !Number(words[1], r.challenge, 0, kChallenges) ||
      !Number(words[2], unlock, 0, 1))
    return false;
  r.unlockAll = unlock != 0;
  if (words.size() == 3) return true;
  std::array<int, 3> d{};
  // The ranges alone would let 30 February through; ok() checks the day against its month and
  // year.
  if (!Number(words[3], d[0], 1, 9999) || !Number(words[4], d[1], 1, 12) || !Number(words[5], d[2], 1, 31) ||
      !std::chrono::year_month_day(std::chrono::year{d[0]}, std::chrono::month{static_cast<unsigned>(d[1])},
                                   std::chrono::day{static_cast<unsigned>(d[2])})
           .ok())
    return false;
  r.birthDate = d;
  return true;
}

// The length, the pointer and its button flags that begin a frame's line.
bool ReadFrameStart(const std::vector<std::string_view>& words, ReplayFrame& f) {
  // The number of words is tested first because the rest index into them, and the flags' length
  // before their letters are read below.
  if (words.size() < 4 || !ParseExact(words[0], f.dt) || !(f.dt >= 0.f && f.dt <= Replay::kLongestFrame) ||
      !ParseExact(words[1], f.pointer.x) || !ParseExact(words[2], f.pointer.y) ||
      !(std::abs(f.pointer.x) <= Replay::kMaxPointer && std::abs(f.pointer.y) <= Replay::kMaxPointer) ||
      words[3].size() != 3)
    return false;
  // Each flag has its fixed place, and any other letter there counts as not set.
  f.held = words[3][0] == 'h';
  f.down = words[3][1] == 'd';
  f.up = words[3][2] == 'u';
  return true;
}

// One tagged item of a frame, within what one player can do in one frame.
bool ReadItem(std::string_view item, ReplayFrame& f) {
  if (item.starts_with("k+") || item.starts_with("k-")) {
    auto& keys = item[1] == '+' ? f.keysDown : f.keysUp;
    KeyCode key = 0;
    // The size is checked before anything is added, so a line cannot grow a list past the limit.
    if (keys.size() >= Replay::kMaxItemsPerFrame ||
        !Number(item.substr(2), key, 0, std::numeric_limits<KeyCode>::max()))
      return false;
    keys.push_back(key);
    return true;
  }
  if (item.starts_with("t:"))
    return f.text.empty() && item.size() - 2 <= 2 * Replay::kMaxTextPerFrame && Unhex(item.substr(2), f.text);
  if (item.starts_with("w:"))
    return f.wheel == 0.f && ParseExact(item.substr(2), f.wheel) && std::abs(f.wheel) <= Replay::kMaxWheel;
  // emplace() makes the value for ParseExact() to fill. The first test refuses a second stick item
  // in one frame.
  if (item.starts_with("s:"))
    return !f.stick && ParseExact(item.substr(2), f.stick.emplace()) && std::abs(*f.stick) <= Replay::kMaxStick;
  if (item.starts_with("i:")) {
    int kind = 0;
    // Controller is taken as the highest kind: one added after it would be refused here until this
    // bound is moved.
    if (f.kind || !Number(item.substr(2), kind, 0, static_cast<int>(InputKind::Controller))) return false;
    f.kind = static_cast<InputKind>(kind);
    return true;
  }
  if (item.starts_with("p:") || item.starts_with("a:")) {
    ReplayCall call{item[0] == 'p' ? ReplayCall::Kind::Press : ReplayCall::Kind::Action, {}};
    // An action the developer page lacks is refused while reading, since the player ignores
    // whether an action ran. A press is checked only for length and form. Two digits stand for one
    // byte, hence twice the limit.
    if (f.calls.size() >= Replay::kMaxItemsPerFrame || item.size() - 2 > 2 * Replay::kMaxButtonId ||
        !Unhex(item.substr(2), call.id) || (call.kind == ReplayCall::Kind::Action && !IsRecordableAction(call.id)))
      return false;
    f.calls.push_back(std::move(call));
    return true;
  }
  // From 2, as Write() leaves out a repeat of one.
  if (item.starts_with("x")) return Number(item.substr(1), f.repeat, 2, static_cast<int>(Replay::kMaxFrames));
  return false;
}

}  // namespace

std::optional<Replay> Replay::Read(const std::filesystem::path& file, std::string* why) {
  auto fail = [&](const std::string& what) -> std::optional<Replay> {
    if (why) *why = what;
    return std::nullopt;
  };
  std::string error;
  const std::optional<std::string> text = ReadWholeFile(file, kMaxFileBytes, &error);
  if (!text) return fail("cannot be read: " + error);
  // From here on, lines and words are views into `text`; whatever goes into the replay has to be a
  // copy.
  std::string_view rest = *text;
  size_t lineNumber = 0;
  // A last line without a line break is still a line. An empty line in between is returned as one,
  // and then fails as a bad frame.
  auto nextLine = [&](std::string_view& line) {
    if (rest.empty()) return false;
    const size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNumber;
    return true;
  };
  auto at = [&] { return " at line " + std::to_string(lineNumber); };

  std::string_view line;
  if (!nextLine(line) || line != kMagic) return fail("is not a replay");
  Replay r;
  uint64_t count = 0;
  // The lines every recording has, then the start options added since: a line each, which older
  // recordings do not have (a frame's line begins with a number).
  for (const char* expected : {"version", "seed", "size", "frames", "start", "interstitials"}) {
    const bool optional = std::string_view(expected) == "interstitials";
    // Only looked at and not taken: the line may be the first frame, which the loop below has to
    // get.
    if (optional && !rest.starts_with(expected)) continue;
    if (!nextLine(line)) return fail("ends in its header");
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0] != expected) return fail("has an unknown header line " + Quoted(line) + at());
    if (!ReadHeaderLine(words, r, count)) return fail("has a bad header line " + Quoted(line) + at());
  }

  // The whole recording holds no more frames than a run is let play.
  uint64_t total = 0;
  while (nextLine(line)) {
    const std::vector<std::string_view> words = Words(line);
    ReplayFrame f;
    if (!ReadFrameStart(words, f)) return fail("has a bad frame" + at());
    for (size_t i = 4; i < words.size(); ++i)
      if (!ReadItem(words[i], f)) return fail("has a bad item '" + std::string(words[i].substr(0, 40)) + "'" + at());
    // Checked line by line, so an oversized file stops early: with a count of 100, a line of x60
    // and one of x50 fail at the second. The header's own limit thereby bounds the sum too.
    total += static_cast<uint64_t>(f.repeat);
    if (total > count) return fail("has more frames than the " + std::to_string(count) + " its header says" + at());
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
  // Removed first, so that no file of an earlier recording under this name stays in the copy.
  fs::remove_all(target, ec);
  fs::create_directories(target, ec);
  // No save folder is a valid start: the copy stays empty and the call succeeds.
  if (ec || !fs::exists(saveDir, ec)) {
    if (ec && why) *why = ec.message();
    return !ec;
  }
  // A recording written inside the save folder keeps neither itself nor its own copy of the
  // store in that copy (a copy of a folder into itself never ends).
  const auto same = [](const fs::path& a, const fs::path& b) {
    std::error_code e;
    // The recording may not be written yet, and equivalent() reports an error for a missing file,
    // so existence is asked first.
    return fs::exists(b, e) && fs::equivalent(a, b, e);
  };
  // Entry by entry and not as one copy, so that the two can be left out. If the folder cannot be
  // listed, the loop does not run and `ec` carries the reason to the end.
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
  // mkdtemp writes the name it chose over the X's in the string itself, so `pattern` is the real
  // path only after this call.
  if (!::mkdtemp(pattern.data())) {
    if (why) *why = "no temporary folder";
    return std::nullopt;
  }
  const fs::path dir = pattern;
  const fs::path source = Replay::StoreFolder(replayFile);
  std::error_code ec;
  // A recording without a store gives an empty folder. The run gets a copy, so playing leaves the
  // store as it was; the folder is the caller's from then on.
  if (fs::exists(source, ec)) fs::copy(source, dir, fs::copy_options::recursive, ec);
  if (ec) {
    if (why) *why = "its store " + source.string() + " cannot be copied: " + ec.message();
    return std::nullopt;
  }
  return dir;
}

bool PressButtonRecorded(std::string_view id) {
  UIFlow* flow = UIFlow::Current();
  // Only a press that took effect is noted, so a replay does not repeat a failed one.
  if (!flow || !flow->PressButton(id)) return false;
  if (g_recorder) g_recorder->NoteCall(ReplayCall::Kind::Press, id);
  return true;
}

namespace {

// Runs the action of the developer page named so; false if it has none.
bool RunAction(std::string_view name) {
  DebugOptions page;
  for (const DebugAction& action : page.Actions())
    if (action.name == name) {
      action.run();
      return true;
    }
  return false;
}

}  // namespace

// The same lookup as RunAction(), without running anything: Read() can check a name with no effect
// on the game.
bool IsRecordableAction(std::string_view name) {
  DebugOptions page;
  for (const DebugAction& action : page.Actions())
    if (action.name == name) return true;
  return false;
}

bool RunActionRecorded(std::string_view name) {
  if (!RunAction(name)) return false;
  if (g_recorder) g_recorder->NoteCall(ReplayCall::Kind::Action, name);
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
  // A recorder made later may have taken the place; it must not be cut off when this one ends.
  if (g_recorder == this) g_recorder = nullptr;
}

ReplayRecorder* ReplayRecorder::Current() { return g_recorder; }

// To be called once a frame, while Input still holds that frame's presses, releases and text.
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
  // Stick and kind are noted only when they change: a stick moved to 0.5 and kept there for three
  // frames is written in the first. The player relies on Input keeping the value in between.
  if (Input::aimStick() != stick_) f.stick = stick_ = Input::aimStick();
  if (Input::lastKind() != kind_) f.kind = kind_ = Input::lastKind();
  // A call noted after this point belongs to the next frame. The clear() is needed because a
  // moved-from vector has no promised content.
  f.calls = std::move(pending_);
  pending_.clear();
  if (!replay_.frames.empty()) {
    ReplayFrame& last = replay_.frames.back();
    // Compared exactly, as the replay must feed the very same numbers. 120 equal quiet frames
    // become one entry with a repeat of 120.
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

// Only looks ahead: BeforeFrame() is what moves on, so the length has to be asked for before it.
// Past the end it gives a sixtieth of a second.
float ReplayPlayer::NextFrame() { return next_ < replay_.frames.size() ? replay_.frames[next_].dt : 1.f / 60.f; }

void ReplayPlayer::BeforeFrame() {
  if (next_ >= replay_.frames.size()) return;
  const ReplayFrame& f = replay_.frames[next_];
  // With a repeat of 3, two calls stay on the entry and the third moves on. `f` stays valid, since
  // the list itself does not change.
  if (++repeated_ >= f.repeat) {
    repeated_ = 0;
    ++next_;
  }
  // Kept because the calls below may change the kind as a side effect. It is put back after them
  // unless the frame recorded a new one.
  const InputKind kind = Input::lastKind();
  // Down before up, so that a click within one frame arrives whole. The held flag is not fed by
  // itself: it follows from these two.
  if (f.down) Input::PointerDown(f.pointer);
  if (f.up) Input::PointerUp(f.pointer);
  if (!f.down && !f.up) Input::SetPointer(f.pointer);
  // A press and a release held over: down, up, then down again within one frame.
  if (f.down && f.up && f.held) Input::PointerDown(f.pointer);
  for (KeyCode k : f.keysDown) Input::KeyDown(k);
  for (KeyCode k : f.keysUp) Input::KeyUp(k);
  if (!f.text.empty()) Input::AddText(f.text);
  if (f.wheel != 0.f) Input::AddWheel(f.wheel);
  if (f.stick) Input::SetAimStick(*f.stick);
  Input::SetLastKind(f.kind.value_or(kind));
  // After the input, in recorded order. The plain functions are used and not the recorded ones, so
  // a playback adds nothing to a recording.
  for (const ReplayCall& call : f.calls) {
    if (call.kind == ReplayCall::Kind::Action) {
      RunAction(call.id);
    } else if (UIFlow* flow = UIFlow::Current()) {
      flow->PressButton(call.id);
    }
  }
}

}  // namespace zuno::app
