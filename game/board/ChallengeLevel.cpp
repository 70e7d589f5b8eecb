/*
 * Turns a challenge level into the bytes of a level file and back. Write and Read pass the same
 * fields in the same order, so a change to one needs the same change in the other and in the byte
 * sizes below. Read checks length, magic, version, grid sides and exact size before it allocates
 * the grid, and sets the result's level only after the last cell was read.
 */
#include "game/board/ChallengeLevel.h"

#include <cereal/archives/portable_binary.hpp>
#include <sstream>

namespace zuno {

Level Level::Empty() {
  Level level;
  level.cellMatrix.assign(kGrid, std::vector<EditorCell>(kGrid));
  return level;
}

namespace LevelFile {
namespace {

// The archive's byte-order flag, then magic, version, four counts and the two sides.
constexpr size_t kHeaderBytes = 1 + 4 * 8;
// Two 4-byte integers: the cell type and its hit points.
constexpr size_t kCellBytes = 8;

}  // namespace

std::string Write(const Level& level) {
  std::ostringstream out;
  {
    cereal::PortableBinaryOutputArchive ar(out);
    const auto columns = static_cast<uint32_t>(level.cellMatrix.size());
    const auto rows = static_cast<uint32_t>(columns ? level.cellMatrix.front().size() : 0);
    ar(kMagic, kVersion, level.tries, level.initialAmmo, level.secondStarThreshold, level.thirdStarThreshold, columns,
       rows);
    for (const auto& column : level.cellMatrix)
      for (uint32_t r = 0; r < rows; ++r) {
        // The first column sets the row count for the whole file. A shorter column is filled up
        // with empty cells, and cells beyond that count are not written.
        const EditorCell cell = r < column.size() ? column[r] : EditorCell{};
        ar(static_cast<int32_t>(cell.squareType), cell.hp);
      }
  }
  return std::move(out).str();
}

ReadResult Read(std::string_view bytes) {
  ReadResult result;
  if (bytes.empty()) {
    result.error = "empty file";
    return result;
  }
  if (bytes.size() < kHeaderBytes) {
    result.error = "truncated header (" + std::to_string(bytes.size()) + " bytes)";
    return result;
  }
  try {
    std::istringstream in{std::string(bytes)};
    cereal::PortableBinaryInputArchive ar(in);
    uint32_t magic = 0, version = 0, columns = 0, rows = 0;
    Level level;
    ar(magic);
    if (magic != kMagic) {
      result.error = "not a level file (wrong magic)";
      return result;
    }
    ar(version);
    if (version != kVersion) {
      result.error = "level file version " + std::to_string(version) + " is not supported (this game reads " +
                     std::to_string(kVersion) + ")";
      return result;
    }
    ar(level.tries, level.initialAmmo, level.secondStarThreshold, level.thirdStarThreshold, columns, rows);
    // Checked before the sides are multiplied or used to allocate, which caps a file at 33 + 64 *
    // 64 * 8 = 32801 bytes.
    if (columns < Level::kGrid || rows < Level::kGrid || columns > kMaxSide || rows > kMaxSide) {
      result.error = "grid of " + std::to_string(columns) + " x " + std::to_string(rows) + " cells (7 to " +
                     std::to_string(kMaxSide) + " a side)";
      return result;
    }
    // A 7 x 7 grid needs 33 + 49 * 8 = 425 bytes; one byte less is reported as truncated, one more
    // as trailing.
    const size_t expected = kHeaderBytes + size_t{columns} * rows * kCellBytes;
    if (bytes.size() != expected) {
      result.error = std::string(bytes.size() < expected ? "truncated" : "trailing bytes") + ": " +
                     std::to_string(bytes.size()) + " bytes where the grid needs " + std::to_string(expected);
      return result;
    }
    level.cellMatrix.assign(columns, std::vector<EditorCell>(rows));
    for (auto& column : level.cellMatrix)
      for (EditorCell& cell : column) {
        int32_t type = 0;
        ar(type, cell.hp);
        // The enumeration has a fixed underlying type, so casting a number it does not list is
        // well defined and keeps the value.
        cell.squareType = static_cast<LevelEditor::SquareType>(type);
      }
    result.level = std::move(level);
  } catch (const std::exception& e) {
    // cereal reports a short read by throwing; here that becomes an error text, and the level
    // stays unset.
    result.error = std::string("damaged file: ") + e.what();
  }
  return result;
}

}  // namespace LevelFile
}  // namespace zuno
