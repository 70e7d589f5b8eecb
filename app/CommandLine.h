#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuno::app {

// The sides of a window or picture; larger pictures would only exhaust memory in the
// offscreen renderer.
inline constexpr int kMinSide = 64, kMaxSide = 8192;
// The most balls a --volley fires.
inline constexpr int kMaxVolley = 5000;

struct Options {
  bool headless = false;
  long frames = -1;  // -1: until quit (window) or until the run ends (headless)
  long turns = -1;
  bool autoplay = false;
  uint64_t seed = 1;
  bool seedGiven = false;
  std::string saveDir;
  std::string dataDir;
  std::string report;      // file, or "-" for stdout
  std::string screenshot;  // PNG of the last frame
  std::string shotsDir;    // a PNG each time a view opens
  int width = 540;
  int height = 1170;
  bool sizeGiven = false;                    // --size: the window follows it, not the placement remembered
  bool dev = false;                          // the developer console and cheats panel
  std::vector<std::string> consoleCommands;  // console lines run once the game has started
  int challenge = 0;                         // 1 ... 120: start that challenge directly
  bool unlockAll = false;
  bool interstitials = false;  // interstitial adverts on before the game starts, as the developer switch turns them
  bool recall = true;          // the built-in player recalls a volley that runs long
  long sampleMemoryEvery = 0;  // print the resident memory every N turns (0: never)
  bool chaos = false;          // the careless player, with its rules checked every frame
  std::string record;          // write the run's input to this file
  std::string replay;          // play a recorded run again, headless
  bool version = false;
  bool help = false;
  // The birth date a headless run enters at the age gate (year, month, day); default an adult.
  std::optional<std::array<int, 3>> birthDate;
  bool events = false;  // print the recorded analytics events of the save folder
  bool checkContrast = false;  // the contrast of every text, on a tour of every screen
  bool checkTexts = false;     // the fit of every text in its box, on the same tour
  int volley = 0;  // a developer's measure: N balls fired into a fixed board, kept in the air
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // one line naming the bad option or value
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace zuno::app
