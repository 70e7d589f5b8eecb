#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/board/ChallengeLevel.h"

namespace zuno::tools {

// A challenge level as its designer writes it (the format is described beside the sources in
// data/levels/README.md).
struct LevelSource {
  std::string section;
  std::string idea;
  Level level;
  // Aim angles in degrees (0 = right, 90 = straight up) of the recorded best solution, one per
  // try; empty until the checker has recorded one.
  std::vector<float> solution;
};

struct SourceParse {
  std::optional<LevelSource> source;
  std::vector<std::string> errors;  // "line N: what is wrong"
};

SourceParse ParseLevelSource(std::string_view text);
// A source is a board of at most 64 x 64 cells with a few lines around it.
inline constexpr size_t kMaxSourceBytes = size_t{1} << 20;

// The symbol a cell is written with ("." for an empty cell, "■4" for a brick of 4 points).
std::string CellToken(const EditorCell& cell);

// The same source text with its "stars" and "solution" lines replaced (added when missing);
// every other line, comments included, stays as it was.
std::string WithRecord(std::string_view text, int secondStar, int thirdStar, const std::vector<float>& solution);

// The same source text with its "tries" line set to `tries`.
std::string WithTries(std::string_view text, int tries);

// "Level_N.txt" -> N; 0 when the name does not follow that pattern.
int LevelNumberOfSource(std::string_view fileName);

}  // namespace zuno::tools
