#include "app/Program.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/ChaosPlayer.h"
#include "app/DevTools.h"
#include "app/DirectChallenge.h"
#include "app/EventLog.h"
#include "app/GameScene.h"
#include "app/KeyboardShortcuts.h"
#include "app/LoadingScene.h"
#include "app/ReadabilityChecks.h"
#include "app/Replay.h"
#include "app/Report.h"
#include "app/ScreenTour.h"
#include "app/ServiceSetup.h"
#include "app/VolleyRun.h"
#include "app/Watchdog.h"
#include "app/WindowPlacementStore.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/BoundedRead.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/SettingsFile.h"
#include "game/balls/BallPool.h"
#include "game/balls/MainBall.h"
#include "game/board/GameHandler.h"
#include "game/board/LevelBuilder.h"
#include "game/runtime/GameRuntime.h"
#include "game/presentation/SoundBank.h"
#include "game/save/DataSerializer.h"
#include "game/screens/ChallengeLoader.h"
#include "game/services/AdsHandler.h"
#include "game/services/HttpServices.h"

namespace zuno::app {
namespace {

// 2026-01-01 00:00:00 UTC: where the time of a headless run starts for the advert pacing.
constexpr int64_t kHeadlessAdvertEpoch = 1767225600;

constexpr float kHeadlessFrame = 1.f / 60.f;
// The program's start: static objects are made before main, after the loader's work.
const auto kProgramStart = std::chrono::steady_clock::now();
constexpr long kHeadlessDefaultFrames = 3600;      // one minute of play when no limit is given
constexpr long kHeadlessTurnsFrameCap = 20000000;  // a guard against a run that never ends

// Every byte to the descriptor; the error number of the first failed write otherwise.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// A report that does not arrive whole (a full disk, a closed pipe) is said in one line.
bool WriteReport(const std::string& target, const nlohmann::ordered_json& report) {
  const std::string text = report.dump(2) + "\n";
  int error = 0;
  if (target == "-") {
    std::cout.flush();
    error = WriteAll(STDOUT_FILENO, text);
  } else {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      error = errno;
    } else {
      error = WriteAll(fd, text);
      if (::close(fd) != 0 && error == 0) error = errno;
    }
  }
  if (error == 0) return true;
  std::cerr << "zuno: cannot write the report to " << (target == "-" ? "standard output" : target) << ": "
            << std::strerror(error) << "\n";
  return false;
}

// A file option writes into a folder that exists: a mistyped path is said before the run,
// instead of folders nobody asked for or a run whose result is lost at its end.
bool CheckOutputFile(const char* option, const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) {
    std::cerr << "zuno: " << option << " " << file.string() << ": there is no folder " << folder.string() << "\n";
    return false;
  }
  if (fs::is_directory(file, ec)) {
    std::cerr << "zuno: " << option << " " << file.string() << " is a folder\n";
    return false;
  }
  return true;
}

// The packaged data folder given with --data-dir must hold the game's data: the settings file
// that every run reads marks it (as it marks an installed program's folder).
bool CheckDataFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string why;
  if (!fs::is_directory(folder, ec))
    why = "is not a folder";
  else if (const fs::path marker = folder / SettingsFile::kFileName; !IsRegularFileOrAbsent(marker, &why))
    why = "does not hold the game's data: " + why;
  else if (!fs::exists(marker, ec))
    why = std::string("does not hold the game's data (it has no ") + SettingsFile::kFileName + ")";
  if (why.empty()) return true;
  std::cerr << "zuno: --data-dir " << folder.string() << " " << why << "\n";
  return false;
}

// The board has come to rest after a turn and its save is written: a run stopped here resumes
// exactly where it ended.
bool BoardSettled() {
  LevelBuilder* lb = LevelBuilder::Instance;
  BallPool* bp = BallPool::Instance;
  if (!lb || !bp || !bp->mainBall) return true;
  if (lb->IsBoardMoving()) return false;
  // On a screen outside play (menu, continue offer, results) no turn is waiting to be shot.
  const State state = GameHandler::CurrentState();
  if (!IsPlaying(state)) return true;
  return !lb->IsSavePending() && bp->mainBall->CanShoot();
}

// Writes a PNG of the screen each time a view or popup has opened: 000_menu.png, ...
class ViewShots {
 public:
  ViewShots(std::string dir, int width, int height, std::vector<RenderSystem::Overlay> overlays)
      : dir_(std::move(dir)), width_(width), height_(height), overlays_(std::move(overlays)) {
    // The folder itself is made when missing (its parent was checked to exist), and said so.
    std::error_code ec;
    if (!std::filesystem::exists(dir_, ec) && std::filesystem::create_directory(dir_, ec))
      Log::Info("Shots: made the folder " + dir_);
  }
  void Watch() { opened_.Watch(); }
  // Draws the views opened during the frame, once the frame is complete.
  bool Flush(SceneManager& scenes) {
    bool ok = true;
    for (const std::string& id : opened_.Take()) {
      char name[32];
      std::snprintf(name, sizeof(name), "%03d_", count_++);
      // Popups are named in words ("New Skin Popup"): files get "new_skin_popup".
      std::string stem = id;
      for (char& ch : stem) ch = ch == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const std::filesystem::path file = std::filesystem::path(dir_) / (name + stem + ".png");
      ok = RenderSceneToPNG(scenes, width_, height_, file.string(), overlays_) && ok;
    }
    return ok;
  }

 private:
  std::string dir_;
  int width_, height_;
  std::vector<RenderSystem::Overlay> overlays_;
  OpenedScreens opened_;
  int count_ = 0;
};

// The resident memory of the process, from the kernel's own account.
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Where a run ends: after --frames N frames; after --turns N turns once the board has settled
// (or 600 frames later at the most); headless without either, after the default length.
class EndRule {
 public:
  explicit EndRule(const Options& o) : o_(o) {}
  bool Reached(long frames) {
    if (o_.frames >= 0) return frames >= o_.frames;
    if (o_.turns >= 0) {
      if (BallPool::Instance && BallPool::Instance->TurnsEnded() >= o_.turns) {
        if (turnsReachedAt_ < 0) turnsReachedAt_ = frames;
        if (BoardSettled() || frames - turnsReachedAt_ > 600) return true;
      }
      return frames >= kHeadlessTurnsFrameCap;
    }
    return o_.headless && frames >= kHeadlessDefaultFrames;
  }
  // Once the turns are played, the player stops and the board is left to settle.
  bool TurnsPlayed() const { return turnsReachedAt_ >= 0; }

 private:
  const Options& o_;
  long turnsReachedAt_ = -1;
};

// Removes a folder of the run's own when the run is over.
struct RemoveFolder {
  std::optional<std::filesystem::path>& dir;
  ~RemoveFolder() {
    std::error_code ec;
    if (dir) std::filesystem::remove_all(*dir, ec);
  }
};

// A replay brings its own seed, size, length and store, and always plays headless. Returns 0,
// or the exit code when it cannot be played.
int TakeReplay(Options& o, std::optional<Replay>& replay, std::optional<std::filesystem::path>& store) {
  std::string why;
  replay = Replay::Read(o.replay, &why);
  if (!replay) {
    std::cerr << "zuno: --replay " << o.replay << " " << why << "\n";
    return 2;
  }
  if (replay->version != ZUNO_VERSION) {
    std::cerr << "zuno: --replay " << o.replay << " was recorded by zuno " << replay->version << "; this is zuno "
              << ZUNO_VERSION << ", which cannot play it the same way\n";
    return 2;
  }
  store = RestoreStore(o.replay, &why);
  if (!store) {
    std::cerr << "zuno: --replay " << o.replay << ": " << why << "\n";
    return 2;
  }
  o.headless = true;
  o.seed = replay->seed;
  o.width = replay->width;
  o.height = replay->height;
  o.saveDir = store->string();
  o.challenge = replay->challenge;
  o.unlockAll = replay->unlockAll;
  o.birthDate = replay->birthDate;
  o.interstitials = replay->interstitials;
  return 0;
}

// A volley's board and balls are no player's run: it plays in a throw-away folder.
int TakeVolleyFolder(Options& o, std::optional<std::filesystem::path>& store) {
  std::string folder = (std::filesystem::temp_directory_path() / "zuno-volley-XXXXXX").string();
  if (!::mkdtemp(folder.data())) {
    std::cerr << "zuno: --volley cannot make a save folder in " << std::filesystem::temp_directory_path().string()
              << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  store = folder;
  o.saveDir = folder;
  return 0;
}

// A chaos run records as it goes, so that a broken rule comes with its replay: beside the
// report, or where --record says.
std::filesystem::path RecordFileFor(const Options& o) {
  if (!o.chaos || !o.record.empty()) return o.record;
  return !o.report.empty() && o.report != "-" ? o.report + ".replay"
                                              : "zuno-chaos-" + std::to_string(o.seed) + ".replay";
}

// Every file and folder the run will write: a mistyped path is said before the run.
bool CheckOutputs(const Options& o, const std::filesystem::path& recordFile) {
  if (!o.report.empty() && o.report != "-" && !CheckOutputFile("--report", o.report)) return false;
  if (!o.screenshot.empty() && !CheckOutputFile("--screenshot", o.screenshot)) return false;
  if (!recordFile.empty() && !CheckOutputFile(o.record.empty() ? "--chaos's recording" : "--record", recordFile))
    return false;
  if (!o.shotsDir.empty()) {
    const std::filesystem::path shots(o.shotsDir);
    std::error_code ec;
    if (std::filesystem::exists(shots, ec) && !std::filesystem::is_directory(shots, ec)) {
      std::cerr << "zuno: --shots " << o.shotsDir << " is not a folder\n";
      return false;
    }
    if (!std::filesystem::is_directory(shots, ec) && !CheckOutputFile("--shots", shots)) return false;
  }
  if (!o.saveDir.empty()) {
    // A folder given on purpose that cannot hold a file would leave the whole run unsaved.
    std::string why;
    if (!CanCreateFilesIn(o.saveDir, &why)) {
      std::cerr << "zuno: cannot write to --save-dir " << o.saveDir << ": " << why << "\n";
      return false;
    }
  }
  return true;
}

RuntimeOptions RuntimeFor(const Options& o, const std::filesystem::path& saveFolder) {
  RuntimeOptions ro;
  ro.seed = o.seed;
  ro.screenWidth = o.width;
  ro.screenHeight = o.height;
  ro.persistentDataPath = saveFolder;
  if (!o.dataDir.empty()) ro.streamingAssetsPath = o.dataDir;
  // Sound needs a device only in a window; headless runs keep the same bookkeeping, silently.
  ro.audio = o.headless ? AudioDevice::Backend::Silent : AudioDevice::Backend::Auto;
  return ro;
}

// The window, or null with the reason said.
std::unique_ptr<Window> OpenWindow(const Options& o) {
  WindowOptions wo;
  wo.logicalWidth = o.width;
  wo.logicalHeight = o.height;
  if (!o.sizeGiven) wo.placement = WindowPlacementStore::Load();
  std::unique_ptr<Window> window = Window::Create(wo);
  if (!window) {
    std::cerr << "zuno: could not open a window (" << SDL_GetError() << "); try --headless\n";
    return nullptr;
  }
  window->onFocusLost = [] { KeyboardShortcuts::PauseRun(); };
  return window;
}

void RegisterScenes(Engine& engine, const Options& o) {
  LoadingSetup setup;
  // Without a window nobody can type: the age gate is answered with the given date, as a player would
  // (a volley, in its throw-away folder, answers it too).
  if (o.headless || o.volley > 0) {
    const auto d = o.birthDate.value_or(std::array<int, 3>{2000, 1, 1});
    setup.answer = BirthDate{d[0], d[1], d[2]};
  }
  engine.scenes().Register(0, "Loading", [setup](Scene& s) { BuildStartUpScene(s, setup); });
  engine.scenes().Register(1, "Game", [&o](Scene& s) {
    BuildGameScene(s);
    s.CreateObject("KeyboardShortcuts").AddComponent<KeyboardShortcuts>();
    if (o.challenge > 0) OpenChallengeFirst(s, o.challenge, o.unlockAll);
  });
}

// Who plays a run and who watches it, in the order they are made (and so unmade in reverse).
struct Players {
  std::unique_ptr<DevTools> dev;
  std::vector<RenderSystem::Overlay> overlays;
  std::unique_ptr<AutoPlayer> player;
  std::unique_ptr<VolleyRun> volley;
  std::unique_ptr<ChaosPlayer> chaos;
  std::optional<ChaosChecks> checks;
  std::unique_ptr<ReplayPlayer> replayer;
  std::unique_ptr<ViewShots> shots;
  bool shotsOk = true;
  bool stuck = false;
};

// A replay's length becomes the run's.
void MakePlayers(Players& p, Options& o, Engine& engine, Window* window, const std::optional<Replay>& replay) {
  // Nothing of the developer tools exists without --dev.
  if (o.dev) {
    p.dev = std::make_unique<DevTools>(engine, window, o.consoleCommands);
    p.overlays.push_back(p.dev->Overlay());
  }
  if (o.autoplay) p.player = std::make_unique<AutoPlayer>(o.seed);
  if (p.player) p.player->recallLongVolleys = o.recall;
  if (o.volley > 0) p.volley = std::make_unique<VolleyRun>(o.volley);
  if (o.chaos) p.chaos = std::make_unique<ChaosPlayer>(o.seed);
  // A replay checks the same rules, so that a broken one shows again where it was found; it
  // only logs, and plays to the recorded end either way.
  if (o.chaos || !o.replay.empty()) p.checks.emplace(o.seed);
  if (replay) {
    p.replayer = std::make_unique<ReplayPlayer>(*replay);
    o.frames = p.replayer->FrameCount();
  }
  if (!o.shotsDir.empty()) p.shots = std::make_unique<ViewShots>(o.shotsDir, o.width, o.height, p.overlays);
}

// How the frames are timed and shown: the wall clock and the window, or fixed frames and nothing
// shown; a replay feeds the recorded frame lengths, a recording notes each frame's length.
struct Presentation {
  std::unique_ptr<FrameClock> clock;
  std::unique_ptr<FramePresenter> presenter;
  std::unique_ptr<RecordingClock> recordingClock;
  FrameClock* frameClock = nullptr;
};

void MakePresentation(Presentation& shown, Window* window, const Players& p, bool recording) {
  if (window) {
    shown.clock = std::make_unique<WallClock>();
    auto windowPresenter = std::make_unique<WindowPresenter>(*window);
    for (const auto& overlay : p.overlays) windowPresenter->renderer().AddOverlay(overlay);
    shown.presenter = std::move(windowPresenter);
  } else {
    shown.clock = std::make_unique<FixedClock>(kHeadlessFrame);
    shown.presenter = std::make_unique<NoPresenter>();
  }
  shown.frameClock = p.replayer ? static_cast<FrameClock*>(p.replayer.get()) : shown.clock.get();
  if (recording) {
    shown.recordingClock = std::make_unique<RecordingClock>(*shown.frameClock);
    shown.frameClock = shown.recordingClock.get();
  }
}

// What a player waits through before the game shows, said once when the game scene first runs.
void TellStartUp(Engine& engine, bool& told) {
  if (told || !engine.scenes().active() || engine.scenes().active()->name() != "Game") return;
  told = true;
  char line[160];
  const int n = std::snprintf(
      line, sizeof line, "Start-up: the game scene's first frame after %.1f ms",
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProgramStart).count());
  // A launcher that gives its own clock (seconds since the epoch) learns the whole wait, the
  // loading of the program's libraries included (bench/cold_start).
  if (const char* launched = std::getenv("ZUNO_LAUNCHED_AT"); launched && n > 0 && n < int(sizeof line)) {
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::snprintf(line + n, sizeof line - static_cast<size_t>(n), ", %.1f ms after the launch",
                  (now - std::strtod(launched, nullptr)) * 1e3);
  }
  Log::Info(line);
}

// The frame loop's hooks: the players before each frame, the developer tools and the shots after
// it, and at its end whether the run is over (its length, a broken rule, the watchdog).
struct RunWatch {
  EndRule end;
  std::optional<Watchdog> watchdog;
  long memorySampledAt = 0;
  bool startUpTold = false;
};

FrameHooks MakeHooks(const Options& o, Engine& engine, Players& p, ReplayRecorder* recorder,
                     RecordingClock* recordingClock, RunWatch& watch) {
  FrameHooks hooks;
  hooks.before = [&p, &watch, recorder, recordingClock] {
    if (p.replayer) p.replayer->BeforeFrame();
    if (p.player && !watch.end.TurnsPlayed()) p.player->BeforeFrame();
    if (p.chaos && !watch.end.TurnsPlayed()) p.chaos->BeforeFrame();
    if (p.volley) p.volley->BeforeFrame();
    if (recorder) recorder->Capture(recordingClock->last());
    if (p.shots) p.shots->Watch();
  };
  hooks.after = [&p, &engine] {
    if (p.dev) p.dev->AfterFrame(Time::unscaledDeltaTime());
    if (p.shots) p.shotsOk = p.shots->Flush(engine.scenes()) && p.shotsOk;
  };
  hooks.done = [&o, &engine, &p, &watch](long frames) {
    TellStartUp(engine, watch.startUpTold);
    if (o.sampleMemoryEvery > 0 && BallPool::Instance &&
        BallPool::Instance->TurnsEnded() >= watch.memorySampledAt + o.sampleMemoryEvery) {
      watch.memorySampledAt = BallPool::Instance->TurnsEnded();
      std::cerr << "zuno: turn " << watch.memorySampledAt << " rss_kb " << ResidentKilobytes() << "\n";
    }
    if (p.checks && !p.checks->AfterFrame(frames) && p.chaos) return true;
    if (watch.end.Reached(frames)) return true;
    if (watch.watchdog && !watch.watchdog->ObserveCurrent(Time::unscaledTime())) {
      Log::Error(watch.watchdog->Describe());
      p.stuck = true;
    }
    return p.stuck;
  };
  return hooks;
}

// The report of the run's end, with the careless player's verdict. False when it cannot be written.
bool ReportRun(const Options& o, GameRuntime& runtime, const Players& p, long frames, double wallSeconds,
               const std::filesystem::path& recordFile) {
  // Every event of the run is in the database before it is counted.
  if (auto* analytics = dynamic_cast<RecordedAnalytics*>(&runtime.services().analytics()))
    analytics->sink().Flush(std::chrono::seconds(5));
  RunInfo info;
  info.frames = frames;
  info.seed = o.seed;
  info.wallSeconds = wallSeconds;
  nlohmann::ordered_json report = BuildReport(runtime.engine(), info);
  if (p.chaos) {
    report["chaos"] = {{"broken", p.checks->broken()},
                       {"failure", p.checks->failure()},
                       {"frame", p.checks->failedAt()},
                       {"stuck", p.stuck},
                       {"restores_checked", p.checks->restoresChecked()},
                       {"saves_checked", p.checks->savesChecked()},
                       {"replay", recordFile.string()}};
  }
  return WriteReport(o.report, report);
}

// A recording is kept when asked for, and for every chaos run: one that broke a rule or got
// stuck shows it again, and a clean one must replay to its own report. False when it cannot be
// written.
bool KeepRecording(const Options& o, const Players& p, const ReplayRecorder& recorder,
                   const std::filesystem::path& recordFile) {
  const bool chaosFailed = p.chaos && (p.checks->broken() || p.stuck);
  if (!o.record.empty() || p.chaos) {
    std::string why;
    if (!recorder.replay().Write(recordFile, &why)) {
      Log::Error("Could not write the replay to " + recordFile.string() + ": " + why);
      return false;
    }
    if (chaosFailed)
      std::cerr << "zuno: the run is recorded in " << recordFile.string() << "; replay it with --replay "
                << recordFile.string() << "\n";
  } else {
    std::error_code ec;
    std::filesystem::remove_all(Replay::StoreFolder(recordFile), ec);
  }
  return true;
}

// Plays the run to its end and leaves what it was asked for; the exit code.
int PlayRun(Options& o, const std::optional<Replay>& replay, const std::filesystem::path& saveFolder,
            const std::filesystem::path& recordFile) {
  const bool headless = o.headless;
  // Headless runs replay the same game for the same command; a player in a window meets a new
  // one at every launch. Either way the seed goes into the report and the recording.
  if (!headless && !o.seedGiven) o.seed = (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
  const RuntimeOptions ro = RuntimeFor(o, saveFolder);
  // Headless, nothing is heard and no sample is made; with a device, the sounds are made off the
  // main thread while the window opens.
  if (!headless) SoundBank::SynthesiseInBackground();
  std::unique_ptr<ReplayRecorder> recorder;
  if (!recordFile.empty()) {
    std::string why;
    if (!SnapshotStore(ro.persistentDataPath, recordFile, &why)) {
      std::cerr << "zuno: cannot keep the store beside " << recordFile.string() << ": " << why << "\n";
      return 2;
    }
    recorder = std::make_unique<ReplayRecorder>(o.seed, o.width, o.height);
    recorder->SetStart(o.challenge, o.unlockAll, o.birthDate, o.interstitials);
  }
  GameRuntime runtime(ro);
  // As the developer switch turns them on, before anything of the game has read the save file.
  if (o.interstitials) DataSerializer::Save<bool>(AdsHandler::NoAdsCheatKey, true);
  InstallServices(runtime.services(), Application::streamingAssetsPath(), Application::persistentDataPath(), o.seed);
  // Headless, the interstitials are paced on the time played from a fixed date instead of the
  // wall clock, so that the same command (or a replay of it) meets the same adverts.
  if (headless)
    AdsHandler::SetClock([] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(kHeadlessAdvertEpoch)) +
             std::chrono::duration_cast<std::chrono::system_clock::duration>(
                 std::chrono::duration<double>(Time::unscaledTime()));
    });
  if (o.challenge > 0 && !o.unlockAll && !ChallengeLoader::IsStoredUnlocked(o.challenge)) {
    std::cerr << "zuno: challenge " << o.challenge << " is locked (--unlock-all opens every challenge)\n";
    return 2;
  }
  std::unique_ptr<Window> window;
  if (!headless && !(window = OpenWindow(o))) return 1;

  const auto wallStart = std::chrono::steady_clock::now();
  Engine& engine = runtime.engine();
  RegisterScenes(engine, o);
  engine.scenes().LoadScene(0);
  Players p;
  MakePlayers(p, o, engine, window.get(), replay);
  Presentation shown;
  MakePresentation(shown, window.get(), p, recorder != nullptr);
  RunWatch watch{EndRule(o), std::nullopt};
  // Only a played headless run is expected to move on by itself.
  if (headless && (p.player || p.chaos)) watch.watchdog.emplace();
  const FrameHooks hooks = MakeHooks(o, engine, p, recorder.get(), shown.recordingClock.get(), watch);
  const long frames = RunFrameLoop(engine, *shown.frameClock, *shown.presenter, hooks);
  if (p.volley) p.volley->LogSummary();

  engine.ApplicationQuit();
  DataSerializer::OnApplicationQuit();
  if (window && !o.sizeGiven) WindowPlacementStore::Save(window->placement());
  int code = p.shotsOk ? 0 : 1;
  if (!o.screenshot.empty() && !RenderSceneToPNG(engine.scenes(), o.width, o.height, o.screenshot, p.overlays))
    code = 1;
  const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!o.report.empty() && !ReportRun(o, runtime, p, frames, wallSeconds, recordFile)) code = 1;
  if (recorder && !KeepRecording(o, p, *recorder, recordFile)) code = 1;
  engine.scenes().UnloadAll();
  if (p.chaos && p.checks->broken()) return ChaosChecks::kExitCode;
  return p.stuck ? Watchdog::kExitCode : code;
}

}  // namespace

int RunProgram(const Options& given) {
  // A reader that went away makes a write fail with its error, which is reported, instead of
  // ending the program without a word.
  std::signal(SIGPIPE, SIG_IGN);
  Options o = given;
  if (o.help) {
    std::cout << UsageText();
    return 0;
  }
  if (o.version) {
    std::cout << "zuno " << ZUNO_VERSION << "\n";
    return 0;
  }
  if (!o.dataDir.empty() && !CheckDataFolder(o.dataDir)) return 2;
  if (o.checkContrast) return RunContrastCheck(o, std::cout);
  if (o.checkTexts) return RunTextFitCheck(o, std::cout);

  std::optional<Replay> replay;
  std::optional<std::filesystem::path> replayStore;
  if (!o.replay.empty())
    if (const int code = TakeReplay(o, replay, replayStore)) return code;
  RemoveFolder removeReplayStore{replayStore};
  std::optional<std::filesystem::path> volleyStore;
  RemoveFolder removeVolleyStore{volleyStore};
  if (o.volley > 0)
    if (const int code = TakeVolleyFolder(o, volleyStore)) return code;

  if (o.chaos && ChaosPlayer::StartsWithInterstitials(o.seed)) o.interstitials = true;
  const std::filesystem::path recordFile = RecordFileFor(o);
  if (!CheckOutputs(o, recordFile)) return 2;
  const std::filesystem::path saveFolder =
      o.saveDir.empty() ? Application::DefaultPersistentDataPath() : std::filesystem::path(o.saveDir);
  if (o.events) return PrintRecordedEvents(saveFolder, std::cout);
  return PlayRun(o, replay, saveFolder, recordFile);
}

}  // namespace zuno::app
