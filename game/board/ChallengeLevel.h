#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuno {

// The cell types of the level editor. Their numbers are stored in level files; never renumber.
struct LevelEditor {
  enum class SquareType : int32_t {
    Erase = 0,
    Brick = 1,
    Bonus = 2,
    Star = 3,
    Split = 4,
    Bounce = 5,
    Spring = 6,
    LaserV = 7,
    LaserH = 8,
    Death = 9,
    Brick_NW = 10,
    Brick_NE = 11,
    Brick_SE = 12,
    Brick_SW = 13,
  };
};

// One cell of a challenge level. A file may hold a type number outside the enumeration; it is
// kept as read and builds nothing.
struct EditorCell {
  LevelEditor::SquareType squareType = LevelEditor::SquareType::Erase;
  int32_t hp = 0;
  bool operator==(const EditorCell&) const = default;
};

// The content of one challenge level file.
struct Level {
  static constexpr int kGrid = 7;  // only the first seven columns and rows are played

  int32_t tries = 0;
  int32_t initialAmmo = 0;
  int32_t secondStarThreshold = 0;
  int32_t thirdStarThreshold = 0;
  // cellMatrix[column][row]; column 0 is the left, row 0 the top.
  std::vector<std::vector<EditorCell>> cellMatrix;

  // An empty 7 x 7 level.
  static Level Empty();
  EditorCell& At(int column, int row) { return cellMatrix[static_cast<size_t>(column)][static_cast<size_t>(row)]; }
  const EditorCell& At(int column, int row) const {
    return cellMatrix[static_cast<size_t>(column)][static_cast<size_t>(row)];
  }
  bool operator==(const Level&) const = default;
};

// Level files ("Challenges/Level_N.lvl" in the packaged data) are one cereal portable binary
// archive, written and read in this order:
//
//   uint32  magic    0x4C565A5A, the bytes "ZZVL" in the archive's little-endian order
//   uint32  version  1
//   int32   tries, initialAmmo, secondStarThreshold, thirdStarThreshold
//   uint32  columns, rows       7 ... 64 each
//   columns x rows cells, column by column, each: int32 squareType, int32 hp
//
// The archive itself starts with one byte naming its byte order. Nothing may follow the last
// cell. The editor's preview sprite of a cell is not stored.
namespace LevelFile {

inline constexpr uint32_t kMagic = 0x4C565A5A;
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kMaxSide = 64;
// The largest file a level can be: the byte order, the header and kMaxSide x kMaxSide cells.
inline constexpr size_t kMaxFileBytes = 1 + 8 * sizeof(uint32_t) + size_t{kMaxSide} * kMaxSide * 2 * sizeof(int32_t);

struct ReadResult {
  std::optional<Level> level;
  std::string error;  // why the bytes were refused; empty when a level was read
};

std::string Write(const Level& level);
// Never throws and never reads beyond `bytes`.
ReadResult Read(std::string_view bytes);

}  // namespace LevelFile

}  // namespace zuno
