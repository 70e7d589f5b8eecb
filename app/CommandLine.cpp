/*
 * Turns the argument words into an Options value or one line of error text. ParseCommandLine goes
 * through the words once, sets the plain switches itself and passes most options that take a value
 * to ReadValue, which reads the text with ParseNumber, ParseSize or ParseDate. Conflict looks at
 * the result only after the last word, so the order in which options are typed does not change
 * which combinations are refused. The first problem found ends the parse, and the half-filled
 * Options is dropped with it.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "app/Replay.h"
#include "game/services/AgeGate.h"
#include "game/services/CalendarTime.h"

namespace zuno::app {
namespace {

// The whole text must be a number within the range. std::from_chars skips no blanks and takes no
// plus sign, and the test of `ptr` against `end` refuses trailing characters, so "", " 12" and
// "12x" all fail, as does a number too big for T. A minus sign is refused for an unsigned T: "-1"
// as a seed is an error and does not wrap round. The range is tested after the number is stored,
// so `out` can hold a refused value and must not be used after false.
template <typename T>
bool ParseNumber(const std::string& text, T& out, T min, T max = std::numeric_limits<T>::max()) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && out >= min && out <= max;
}

constexpr long kMaxCount = 1'000'000'000;  // frames or turns: about six months of play

// Splits at the first small x: "540x1170" gives 540 and 1170, while in "540x1170x2" the second
// part is "1170x2" and fails as a number. The width may already be stored when the height is
// refused.
bool ParseSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return ParseNumber(text.substr(0, x), w, kMinSide, kMaxSide) &&
         ParseNumber(text.substr(x + 1), h, kMinSide, kMaxSide);
}

// YYYY-MM-DD, a real calendar date that the age gate takes (not after today, see
// CheckBirthDate); `why` says what is wrong with a real date it refuses.
bool ParseDate(const std::string& text, std::optional<std::array<int, 3>>& out, std::string& why) {
  // The fixed length and dashes settle where each field lies, so the substr calls below stay
  // inside the text. "2001-2-03" has nine characters and stops here.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int y = 0, m = 0, d = 0;
  // The lower bound of 1 also keeps negative numbers such as "-1" out of the casts to unsigned
  // below.
  if (!ParseNumber(text.substr(0, 4), y, 1) || !ParseNumber(text.substr(5, 2), m, 1) ||
      !ParseNumber(text.substr(8, 2), d, 1))
    return false;
  // std::chrono keeps an impossible day as it was given and does not roll it over into the next
  // month, so ok() can refuse 2023-02-29.
  const auto ymd =
      std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} / std::chrono::day{static_cast<unsigned>(d)};
  if (!ymd.ok()) return false;
  const CalendarTime today = LocalCalendarTime();
  // Only a real date gets as far as a reason. The earlier returns leave `why` empty, and the
  // message then names just the bad value.
  if (const BirthDateCheck check = CheckBirthDate({y, m, d}, today.year, today.month, today.day);
      check != BirthDateCheck::Taken) {
    why = std::string(": the date ") + RefusalReason(check);
    return false;
  }
  // Stored only after every test has passed, so a refused date leaves the option unset.
  out = std::array<int, 3>{y, m, d};
  return true;
}

// The value of an option that takes one; false (with `why` saying more, if it can) when it is
// not one the option takes.
bool ReadValue(const std::string& a, const std::string& v, Options& o, std::string& why) {
  // A name that matches no branch returns true and changes nothing, so a new option with a value
  // has to be added both here and to the list of names in ParseCommandLine.
  bool ok = true;
  // The numeric options come before the test for an empty value because an empty text already
  // fails as a number or a size; that one test then serves all the text options after it. In the
  // branches with a comma the assignment to `ok` binds first, so `ok` keeps the result of the
  // parse and the "given" flag is set either way.
  if (a == "--frames")
    ok = ParseNumber(v, o.frames, 1L, kMaxCount);
  else if (a == "--turns")
    ok = ParseNumber(v, o.turns, 1L, kMaxCount);
  else if (a == "--seed")
    ok = ParseNumber(v, o.seed, uint64_t{0}), o.seedGiven = true;
  else if (a == "--size")
    ok = ParseSize(v, o.width, o.height), o.sizeGiven = true;
  else if (a == "--challenge")
    ok = ParseNumber(v, o.challenge, 1) && o.challenge <= 120;
  else if (a == "--sample-memory")
    ok = ParseNumber(v, o.sampleMemoryEvery, 1L, kMaxCount);
  else if (a == "--volley")
    ok = ParseNumber(v, o.volley, 1, kMaxVolley);
  else if (v.empty())
    ok = false;
  else if (a == "--save-dir")
    o.saveDir = v;
  else if (a == "--data-dir")
    o.dataDir = v;
  else if (a == "--report")
    o.report = v;
  else if (a == "--screenshot")
    o.screenshot = v;
  else if (a == "--shots")
    o.shotsDir = v;
  else if (a == "--birth-date")
    ok = ParseDate(v, o.birthDate, why);
  return ok;
}

// Options that cannot go together, said in one line; empty when there is none.
std::string Conflict(const Options& o) {
  // An option counts as given when it differs from its default: -1 for frames and turns, 0 for
  // challenge and volley, empty for the texts. This works because ReadValue accepts nothing below
  // 1 for those numbers. When several rules are broken, the order of the tests decides which
  // message is returned.
  if (o.frames >= 0 && o.turns >= 0) return "zuno: --frames and --turns cannot be combined";
  // Without the built-in player no turn is ever played in a headless run.
  if (o.chaos && !o.headless) return "zuno: --chaos needs --headless";
  // The careless player has an AutoPlayer of its own for its calm stretches.
  if (o.chaos && o.autoplay) return "zuno: --chaos and --autoplay cannot be combined";
  // The seed needs its flag here: its default of 1 is also a value that can be typed, and "--seed
  // 1" beside a replay must be refused as well. --headless, --report and --screenshot are not in
  // the list and may go with a replay.
  if (!o.replay.empty() &&
      (o.autoplay || o.chaos || !o.record.empty() || o.frames >= 0 || o.turns >= 0 || o.seedGiven ||
       !o.saveDir.empty() || o.challenge > 0 || o.unlockAll || o.birthDate || o.interstitials))
    return "zuno: --replay plays the recorded input, seed, size and store; it takes no player, "
           "length, seed or save folder";
  // --frames and --headless are left out on purpose of the test, so a volley can be given a length
  // and run without a window.
  if (o.volley > 0 && (o.autoplay || o.chaos || !o.record.empty() || !o.replay.empty() || o.turns >= 0 ||
                       !o.saveDir.empty() || o.challenge > 0 || o.unlockAll))
    return "zuno: --volley plays on a board and a save folder of its own; it takes no player, recording, "
           "turns, challenge or save folder";
  // In a window a person can play the turns, so only a headless run needs a player to reach the
  // count.
  if (o.headless && o.turns >= 0 && !o.autoplay && !o.chaos) return "zuno: --turns in a headless run needs --autoplay";
  if (!o.consoleCommands.empty() && !o.dev) return "zuno: --console needs --dev";
  // A recording holds no more frames than a replay plays.
  if (!o.record.empty() && o.frames > static_cast<long>(Replay::kMaxFrames))
    return "zuno: --record keeps at most " + std::to_string(Replay::kMaxFrames) + " frames";
  // A check plays its own tour: it takes the data folder, a report and pictures, nothing else.
  if (o.checkContrast || o.checkTexts) {
    // Tested before the long list so that the pair gets a message of its own.
    if (o.checkContrast && o.checkTexts) return "zuno: --check-contrast and --check-texts are run apart";
    // A default Options to compare with: `recall` starts as true, so "not given" cannot be read
    // from a zero or an empty text. --console needs no test here, since it is refused without
    // --dev above and --dev is refused below.
    const Options plain;
    if (o.headless || o.autoplay || o.chaos || o.frames >= 0 || o.turns >= 0 || o.seedGiven || !o.saveDir.empty() ||
        !o.screenshot.empty() || o.sizeGiven || o.dev || o.challenge > 0 || o.unlockAll || o.birthDate || o.events ||
        o.interstitials || !o.record.empty() || !o.replay.empty() || o.recall != plain.recall ||
        o.sampleMemoryEvery > 0 || o.volley > 0)
      return "zuno: a check takes only --data-dir, --report and --shots";
  }
  return {};
}

}  // namespace

// The limits and defaults in this text are written by hand: 540x1170 repeats Options, 1-120 the
// test in ReadValue, 1-5000 kMaxVolley and exit code 4 ChaosChecks::kExitCode. A change to one of
// them has to be made here too.
std::string UsageText() {
  return "usage: zuno [options]\n"
         "  (no options)            play in a window\n"
         "  --headless              run without a window, fixed 1/60 s frames\n"
         "  --frames N              stop after N frames\n"
         "  --turns N               stop after N turns\n"
         "  --autoplay              let the built-in player aim and shoot\n"
         "  --seed S                seed of the game's random numbers (headless 1, a window a new one)\n"
         "  --save-dir DIR          persistent data folder (default $XDG_DATA_HOME/zuno)\n"
         "  --data-dir DIR          packaged data folder (default: data next to the program)\n"
         "  --report FILE|-         write a JSON report of the end state\n"
         "  --screenshot FILE       draw the last frame offscreen to a PNG\n"
         "  --shots DIR             write a PNG each time a view or popup opens\n"
         "  --size WxH              window or offscreen size in pixels (default 540x1170)\n"
         "  --dev                   the developer console (back-quote key) and cheats panel\n"
         "  --console \"COMMAND\"     with --dev: run a console line once the game has started\n"
         "                          (repeatable, in order), e.g. --console \"set_stars 500\"\n"
         "  --birth-date YYYY-MM-DD the birth date a headless run enters at the age gate (default: an adult)\n"
         "  --events                print the analytics events recorded in the save folder\n"
         "  --challenge N           start challenge N (1-120) directly, if it is unlocked\n"
         "  --unlock-all            unlock every challenge first (for testing)\n"
         "  --interstitials         turn the interstitial adverts on before the game starts (for testing)\n"
         "  --no-recall             the built-in player never recalls a long volley\n"
         "  --volley N              fire N balls (1-5000) into a fixed board of unbreakable bricks and keep\n"
         "                          them in the air; every 5 s the frames per second are logged (a window,\n"
         "                          or headless with --headless); plays in a save folder of its own\n"
         "  --sample-memory N       print the resident memory every N turns to stderr\n"
         "  --chaos                 headless: a careless player; every frame checks the game's rules\n"
         "                          and a broken one stops the run (exit code 4) with its replay\n"
         "  --record FILE           write the run's input frame by frame (window or headless)\n"
         "  --replay FILE           play a recorded run again, headless, to the same end state\n"
         "  --check-contrast        tour every view, popup and tutorial stage in each language and\n"
         "                          print each text below the WCAG 2.1 AA contrast (exit 1 if any);\n"
         "                          with --report FILE every text's measure, with --shots DIR the stops\n"
         "  --check-texts           tour them on the smallest and the largest screen of the fitting\n"
         "                          table and print each text that overflows its box or is cut (exit 1 if any)\n"
         "  --version               print the version\n"
         "  --help                  print this text\n"
         "keys in the window: the arrows or Tab (Shift+Tab back) move the focus ring, Return or\n"
         "  Space presses, Escape goes back (and pauses a run); in play Left and Right turn the aim\n"
         "  (hold for faster), Space or Return shoots, F fast-forward, R recall the balls, Pause\n"
         "  pauses and resumes; F11 full screen\n"
         "game controller: d-pad or left stick = the arrows, A = Return, B = Escape, Start = Pause,\n"
         "  X = R, Y = F; in play the left stick across turns the aim, the faster the further it\n"
         "  is pushed\n"
         "exit codes: 0 done, 1 failure, 2 bad command line or replay, 3 a headless run stopped\n"
         "  by the watchdog: nothing moved on (state, view, popup, turns) for 5 simulated minutes,\n"
         "  4 a --chaos run broke a rule\n";
}

// `args` must not hold the program's own name, which would be refused as an unknown option. --help
// and --version only set a flag, so a bad option beside them still gives an error: "--help
// --frames 0" fails.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  Options o;
  // Names already met, with -h stored as --help so that the two spellings count as one option.
  std::set<std::string> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The next word is a value unless it is an option itself ("--save-dir --headless").
    auto value = [&](std::string& out) -> bool {
      // Two dashes are needed to count as an option, so "--report -" gets its "-" and a negative
      // number reaches the parser, which can then name it as a bad value.
      if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return false;
      // Moving the loop's index on keeps the value from being read as an option in the next round.
      out = args[++i];
      return true;
    };
    // --console is the one option meant to be given several times.
    if (a.starts_with("-") && a != "--console" && !seen.insert(a == "-h" ? "--help" : a).second)
      return {std::nullopt, "zuno: option " + a + " is given twice"};
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--chaos") {
      o.chaos = true;
    } else if (a == "--record" || a == "--replay") {
      // An empty file name counts as missing, because an empty `record` or `replay` means
      // elsewhere that the option was not given.
      if (!value(v) || v.empty()) return {std::nullopt, "zuno: option " + a + " needs a file"};
      (a == "--record" ? o.record : o.replay) = v;
    } else if (a == "--dev") {
      o.dev = true;
    } else if (a == "--console") {
      if (!value(v) || v.empty()) return {std::nullopt, "zuno: option --console needs a command"};
      o.consoleCommands.push_back(v);
    } else if (a == "--events") {
      o.events = true;
    } else if (a == "--unlock-all") {
      o.unlockAll = true;
    } else if (a == "--interstitials") {
      o.interstitials = true;
    } else if (a == "--no-recall") {
      o.recall = false;
    } else if (a == "--check-contrast") {
      o.checkContrast = true;
    } else if (a == "--check-texts") {
      o.checkTexts = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames" || a == "--turns" || a == "--seed" || a == "--save-dir" || a == "--data-dir" ||
               a == "--report" || a == "--screenshot" || a == "--shots" || a == "--size" || a == "--birth-date" ||
               a == "--challenge" || a == "--sample-memory" || a == "--volley") {
      // Only a missing word is caught here; an empty one goes on to ReadValue and comes back as a
      // bad value.
      if (!value(v)) return {std::nullopt, "zuno: option " + a + " needs a value"};
      std::string why;
      const bool ok = ReadValue(a, v, o, why);
      if (!ok) return {std::nullopt, "zuno: bad value '" + v + "' for " + a + why};
    } else {
      return {std::nullopt, "zuno: unknown option '" + a + "' (see --help)"};
    }
  }
  // Needs the complete set of options, so it cannot move into the loop. On success the error stays
  // empty.
  if (std::string conflict = Conflict(o); !conflict.empty()) return {std::nullopt, conflict};
  return {o, {}};
}

}  // namespace zuno::app
