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
#include "game/core/GameRuntime.h"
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

  // A replay brings its own seed, size, length and store, and always plays headless.
  std::optional<Replay> replay;
  std::optional<std::filesystem::path> replayStore;
  if (!o.replay.empty()) {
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
    replayStore = RestoreStore(o.replay, &why);
    if (!replayStore) {
      std::cerr << "zuno: --replay " << o.replay << ": " << why << "\n";
      return 2;
    }
    o.headless = true;
    o.seed = replay->seed;
    o.width = replay->width;
    o.height = replay->height;
    o.saveDir = replayStore->string();
    o.challenge = replay->challenge;
    o.unlockAll = replay->unlockAll;
    o.birthDate = replay->birthDate;
    o.interstitials = replay->interstitials;
  }
  struct RemoveFolder {
    std::optional<std::filesystem::path>& dir;
    ~RemoveFolder() {
      std::error_code ec;
      if (dir) std::filesystem::remove_all(*dir, ec);
    }
  } removeReplayStore{replayStore};
  // A volley's board and balls are no player's run: it plays in a throw-away folder.
  std::optional<std::filesystem::path> volleyStore;
  RemoveFolder removeVolleyStore{volleyStore};
  if (o.volley > 0) {
    std::string folder = (std::filesystem::temp_directory_path() / "zuno-volley-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
      std::cerr << "zuno: --volley cannot make a save folder in " << std::filesystem::temp_directory_path().string()
                << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    volleyStore = folder;
    o.saveDir = folder;
  }

  // A chaos run records as it goes, so that a broken rule comes with its replay: beside the
  // report, or where --record says.
  std::filesystem::path recordFile = o.record;
  if (o.chaos && ChaosPlayer::StartsWithInterstitials(o.seed)) o.interstitials = true;
  if (o.chaos && recordFile.empty())
    recordFile = !o.report.empty() && o.report != "-" ? o.report + ".replay"
                                                      : "zuno-chaos-" + std::to_string(o.seed) + ".replay";
  if (!o.report.empty() && o.report != "-" && !CheckOutputFile("--report", o.report)) return 2;
  if (!o.screenshot.empty() && !CheckOutputFile("--screenshot", o.screenshot)) return 2;
  if (!recordFile.empty() && !CheckOutputFile(o.record.empty() ? "--chaos's recording" : "--record", recordFile))
    return 2;
  if (!o.shotsDir.empty()) {
    const std::filesystem::path shots(o.shotsDir);
    std::error_code ec;
    if (std::filesystem::exists(shots, ec) && !std::filesystem::is_directory(shots, ec)) {
      std::cerr << "zuno: --shots " << o.shotsDir << " is not a folder\n";
      return 2;
    }
    if (!std::filesystem::is_directory(shots, ec) && !CheckOutputFile("--shots", shots)) return 2;
  }

  if (!o.saveDir.empty()) {
    // A folder given on purpose that cannot hold a file would leave the whole run unsaved.
    std::string why;
    if (!CanCreateFilesIn(o.saveDir, &why)) {
      std::cerr << "zuno: cannot write to --save-dir " << o.saveDir << ": " << why << "\n";
      return 2;
    }
  }
  const std::filesystem::path saveFolder =
      o.saveDir.empty() ? Application::DefaultPersistentDataPath() : std::filesystem::path(o.saveDir);
  if (o.events) return PrintRecordedEvents(saveFolder, std::cout);

  const bool headless = o.headless;
  // Headless runs replay the same game for the same command; a player in a window meets a new
  // one at every launch. Either way the seed goes into the report and the recording.
  if (!headless && !o.seedGiven) o.seed = (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
  RuntimeOptions ro;
  ro.seed = o.seed;
  ro.screenWidth = o.width;
  ro.screenHeight = o.height;
  ro.persistentDataPath = saveFolder;
  if (!o.dataDir.empty()) ro.streamingAssetsPath = o.dataDir;
  // Sound needs a device only in a window; headless runs keep the same bookkeeping, silently.
  ro.audio = headless ? AudioDevice::Backend::Silent : AudioDevice::Backend::Auto;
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
  if (!headless) {
    WindowOptions wo;
    wo.logicalWidth = o.width;
    wo.logicalHeight = o.height;
    if (!o.sizeGiven) wo.placement = WindowPlacementStore::Load();
    window = Window::Create(wo);
    if (!window) {
      std::cerr << "zuno: could not open a window (" << SDL_GetError() << "); try --headless\n";
      return 1;
    }
    window->onFocusLost = [] { KeyboardShortcuts::PauseRun(); };
  }

  const auto wallStart = std::chrono::steady_clock::now();
  Engine& engine = runtime.engine();
  LoadingSetup setup;
  // Without a window nobody can type: the age gate is answered with the given date, as a player would
  // (a volley, in its throw-away folder, answers it too).
  if (headless || o.volley > 0) {
    const auto d = o.birthDate.value_or(std::array<int, 3>{2000, 1, 1});
    setup.answer = BirthDate{d[0], d[1], d[2]};
  }
  engine.scenes().Register(0, "Loading", [setup](Scene& s) { BuildStartUpScene(s, setup); });
  engine.scenes().Register(1, "Game", [&o](Scene& s) {
    BuildGameScene(s);
    s.CreateObject("KeyboardShortcuts").AddComponent<KeyboardShortcuts>();
    if (o.challenge > 0) OpenChallengeFirst(s, o.challenge, o.unlockAll);
  });
  engine.scenes().LoadScene(0);

  // Nothing of the developer tools exists without --dev.
  std::unique_ptr<DevTools> dev;
  std::vector<RenderSystem::Overlay> overlays;
  if (o.dev) {
    dev = std::make_unique<DevTools>(engine, window.get(), o.consoleCommands);
    overlays.push_back(dev->Overlay());
  }

  std::unique_ptr<AutoPlayer> player;
  if (o.autoplay) player = std::make_unique<AutoPlayer>(o.seed);
  if (player) player->recallLongVolleys = o.recall;
  std::unique_ptr<VolleyRun> volley;
  if (o.volley > 0) volley = std::make_unique<VolleyRun>(o.volley);
  long memorySampledAt = 0;
  std::unique_ptr<ChaosPlayer> chaos;
  std::optional<ChaosChecks> checks;
  if (o.chaos) chaos = std::make_unique<ChaosPlayer>(o.seed);
  // A replay checks the same rules, so that a broken one shows again where it was found; it
  // only logs, and plays to the recorded end either way.
  if (o.chaos || !o.replay.empty()) checks.emplace(o.seed);
  std::unique_ptr<ReplayPlayer> replayer;
  if (replay) {
    replayer = std::make_unique<ReplayPlayer>(*replay);
    o.frames = replayer->FrameCount();
  }
  std::unique_ptr<ViewShots> shots;
  if (!o.shotsDir.empty()) shots = std::make_unique<ViewShots>(o.shotsDir, o.width, o.height, overlays);
  bool shotsOk = true;

  std::unique_ptr<FrameClock> clock;
  std::unique_ptr<FramePresenter> presenter;
  if (window) {
    clock = std::make_unique<WallClock>();
    auto windowPresenter = std::make_unique<WindowPresenter>(*window);
    for (const auto& overlay : overlays) windowPresenter->renderer().AddOverlay(overlay);
    presenter = std::move(windowPresenter);
  } else {
    clock = std::make_unique<FixedClock>(kHeadlessFrame);
    presenter = std::make_unique<NoPresenter>();
  }
  // A replay feeds the recorded frame lengths; a recording notes each frame's length.
  std::unique_ptr<RecordingClock> recordingClock;
  FrameClock* frameClock = replayer ? static_cast<FrameClock*>(replayer.get()) : clock.get();
  if (recorder) {
    recordingClock = std::make_unique<RecordingClock>(*frameClock);
    frameClock = recordingClock.get();
  }
  EndRule end(o);
  // Only a played headless run is expected to move on by itself.
  std::optional<Watchdog> watchdog;
  if (headless && (player || chaos)) watchdog.emplace();
  bool stuck = false;

  FrameHooks hooks;
  hooks.before = [&] {
    if (replayer) replayer->BeforeFrame();
    if (player && !end.TurnsPlayed()) player->BeforeFrame();
    if (chaos && !end.TurnsPlayed()) chaos->BeforeFrame();
    if (volley) volley->BeforeFrame();
    if (recorder) recorder->Capture(recordingClock->last());
    if (shots) shots->Watch();
  };
  hooks.after = [&] {
    if (dev) dev->AfterFrame(Time::unscaledDeltaTime());
    if (shots) shotsOk = shots->Flush(engine.scenes()) && shotsOk;
  };
  bool startUpTold = false;
  hooks.done = [&](long frames) {
    if (!startUpTold && engine.scenes().active() && engine.scenes().active()->name() == "Game") {
      // What a player waits through before the game shows.
      startUpTold = true;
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
    if (o.sampleMemoryEvery > 0 && BallPool::Instance &&
        BallPool::Instance->TurnsEnded() >= memorySampledAt + o.sampleMemoryEvery) {
      memorySampledAt = BallPool::Instance->TurnsEnded();
      std::cerr << "zuno: turn " << memorySampledAt << " rss_kb " << ResidentKilobytes() << "\n";
    }
    if (checks && !checks->AfterFrame(frames) && chaos) return true;
    if (end.Reached(frames)) return true;
    if (watchdog && !watchdog->ObserveCurrent(Time::unscaledTime())) {
      Log::Error(watchdog->Describe());
      stuck = true;
    }
    return stuck;
  };
  const long frames = RunFrameLoop(engine, *frameClock, *presenter, hooks);
  if (volley) volley->LogSummary();

  engine.ApplicationQuit();
  DataSerializer::OnApplicationQuit();
  if (window && !o.sizeGiven) WindowPlacementStore::Save(window->placement());

  int code = shotsOk ? 0 : 1;
  if (!o.screenshot.empty() && !RenderSceneToPNG(engine.scenes(), o.width, o.height, o.screenshot, overlays)) code = 1;
  if (!o.report.empty()) {
    // Every event of the run is in the database before it is counted.
    if (auto* analytics = dynamic_cast<RecordedAnalytics*>(&runtime.services().analytics()))
      analytics->sink().Flush(std::chrono::seconds(5));
    RunInfo info;
    info.frames = frames;
    info.seed = o.seed;
    info.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    nlohmann::ordered_json report = BuildReport(engine, info);
    if (chaos) {
      report["chaos"] = {{"broken", checks->broken()},
                         {"failure", checks->failure()},
                         {"frame", checks->failedAt()},
                         {"stuck", stuck},
                         {"restores_checked", checks->restoresChecked()},
                         {"saves_checked", checks->savesChecked()},
                         {"replay", recordFile.string()}};
    }
    if (!WriteReport(o.report, report)) code = 1;
  }
  // A recording is kept when asked for, and for every chaos run: one that broke a rule or got
  // stuck shows it again, and a clean one must replay to its own report.
  const bool chaosFailed = chaos && (checks->broken() || stuck);
  if (recorder) {
    if (!o.record.empty() || chaos) {
      std::string why;
      if (!recorder->replay().Write(recordFile, &why)) {
        Log::Error("Could not write the replay to " + recordFile.string() + ": " + why);
        code = 1;
      } else if (chaosFailed) {
        std::cerr << "zuno: the run is recorded in " << recordFile.string() << "; replay it with --replay "
                  << recordFile.string() << "\n";
      }
    } else {
      std::error_code ec;
      std::filesystem::remove_all(Replay::StoreFolder(recordFile), ec);
    }
  }
  engine.scenes().UnloadAll();
  if (chaos && checks->broken()) return ChaosChecks::kExitCode;
  return stuck ? Watchdog::kExitCode : code;
}

}  // namespace zuno::app
