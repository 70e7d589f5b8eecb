/*
 * Tests the binary level format in both directions against bytes put together by hand.
 * HandMadeLevel() builds a reference file without using the game's writer, so a mistake made alike
 * in LevelFile::Read and LevelFile::Write still shows. The refusal and damage tests start from the
 * same bytes and change one thing or a few random ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "game/board/ChallengeLevel.h"

namespace zuno::test {
namespace {

using T = LevelEditor::SquareType;

// Little-endian words, as the portable archive writes them, after its byte-order flag.
struct Bytes {
  // The explicit length makes this a single byte, the flag that comes before the first word.
  std::string data{"\x01", 1};
  // Shifts the lowest byte out first, so the result does not depend on the machine's own byte
  // order: 7 becomes 07 00 00 00. Returning the object lets calls be chained in file order.
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
};

// A 7 x 7 level written word by word: tries 4, 6 balls, thresholds 2 and 3, with a triangular
// brick, a laser, a square brick, a bonus ball and an unknown cell type.
Bytes HandMadeLevel() {
  Bytes b;
  // The mark of a level file, the version, tries, balls, both thresholds, then columns and rows: 1
  // + 8 * 4 = 33 bytes with the flag. The 49 cells of two words each add 392, 425 bytes in total.
  b.U32(0x4C565A5A).U32(1).I32(4).I32(6).I32(2).I32(3).U32(7).U32(7);
  // Columns are the outer loop: the file holds the grid column by column, and swapping the loops
  // would transpose it.
  for (int c = 0; c < 7; ++c)
    for (int r = 0; r < 7; ++r) {
      if (c == 3 && r == 0)
        b.I32(11).I32(7);  // Brick_NE, 7 points
      else if (c == 0 && r == 6)
        b.I32(7).I32(0);  // LaserV
      else if (c == 6 && r == 2)
        b.I32(1).I32(12);  // Brick, 12 points
      else if (c == 1 && r == 1)
        b.I32(2).I32(0);  // Bonus
      else if (c == 5 && r == 5)
        b.I32(99).I32(3);  // outside the table
      else
        b.I32(0).I32(0);
    }
  return b;
}

TEST(ChallengeLevelFileTest, AHandMadeFileReadsCellByCell) {
  const auto read = LevelFile::Read(HandMadeLevel().data);
  ASSERT_TRUE(read.level) << read.error;
  const Level& l = *read.level;
  EXPECT_EQ(l.tries, 4);
  EXPECT_EQ(l.initialAmmo, 6);
  EXPECT_EQ(l.secondStarThreshold, 2);
  EXPECT_EQ(l.thirdStarThreshold, 3);
  ASSERT_EQ(l.cellMatrix.size(), 7u);
  for (int c = 0; c < 7; ++c)
    for (int r = 0; r < 7; ++r) {
      // Cells not listed below have to equal a default EditorCell, while the unknown type 99 is
      // kept with its 3 points and not replaced.
      EditorCell expected{};
      if (c == 3 && r == 0)
        expected = {T::Brick_NE, 7};
      else if (c == 0 && r == 6)
        expected = {T::LaserV, 0};
      else if (c == 6 && r == 2)
        expected = {T::Brick, 12};
      else if (c == 1 && r == 1)
        expected = {T::Bonus, 0};
      else if (c == 5 && r == 5)
        expected = {static_cast<T>(99), 3};
      EXPECT_EQ(l.At(c, r), expected) << "column " << c << " row " << r;
    }
}

TEST(ChallengeLevelFileTest, WriteProducesTheDocumentedBytesAndReadsBack) {
  const auto read = LevelFile::Read(HandMadeLevel().data);
  ASSERT_TRUE(read.level);
  EXPECT_EQ(LevelFile::Write(*read.level), HandMadeLevel().data);

  Level big = Level::Empty();
  // Nine columns by eight rows with the last cell filled: swapped dimensions or a grid cut to 7 x
  // 7 would lose that cell.
  big.cellMatrix.assign(9, std::vector<EditorCell>(8));
  big.cellMatrix[8][7] = {T::Death, 0};
  big.tries = 1;
  const auto back = LevelFile::Read(LevelFile::Write(big));
  ASSERT_TRUE(back.level) << back.error;
  EXPECT_EQ(*back.level, big) << "a grid larger than 7 x 7 is kept whole";
}

TEST(ChallengeLevelFileTest, WrongFilesAreRefusedWithTheirReason) {
  const std::string good = HandMadeLevel().data;
  Bytes wrongVersion;
  wrongVersion.U32(0x4C565A5A).U32(2);
  // Padded to the length of a good file, so that the version is the reason for the refusal and not
  // a short file.
  wrongVersion.data.resize(good.size(), '\0');
  Bytes smallGrid;
  smallGrid.U32(0x4C565A5A).U32(1).I32(1).I32(1).I32(1).I32(1).U32(6).U32(7);
  // 6 columns * 7 rows * 8 bytes a cell, a complete grid, so its size in columns is what is wrong.
  smallGrid.data.append(6 * 7 * 8, '\0');
  Bytes hugeGrid;
  // At 8 bytes a cell this grid's size does not fit in 64 bits, so the dimensions must be refused
  // before a length is computed from them or memory reserved.
  hugeGrid.U32(0x4C565A5A).U32(1).I32(1).I32(1).I32(1).I32(1).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
  std::string png = good;
  // Starts at offset 1 to leave the flag alone and replaces the word that marks a level file.
  std::memcpy(png.data() + 1, "\x89PNG", 4);
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "empty file"},
      {"header cut short", good.substr(0, 20), "truncated header"},
      {"grid cut short", good.substr(0, good.size() - 1), "truncated"},
      {"bytes after the grid", good + "x", "trailing bytes"},
      {"another kind of file", png, "not a level file"},
      {"a later version", wrongVersion.data, "version 2 is not supported"},
      {"fewer than seven columns", smallGrid.data, "grid of 6 x 7"},
      {"an absurd grid", hugeGrid.data, "grid of 4294967295 x 4294967295"},
  };
  for (const auto& c : cases) {
    const auto read = LevelFile::Read(c.bytes);
    EXPECT_FALSE(read.level) << c.name;
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.name << ": " << read.error;
  }
}

// Every byte flipped and every length cut: the reader answers, never crashes or reads past the
// end (the sanitizers watch), and what it accepts has a full grid.
TEST(ChallengeLevelFileTest, NoDamageMakesTheReaderMisbehave) {
  const std::string good = HandMadeLevel().data;
  // A fixed seed gives the same sequence of damaged files in every run, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  for (size_t cut = 0; cut <= good.size(); ++cut) (void)LevelFile::Read(std::string_view(good).substr(0, cut));
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = good;
    // Replaces one to four bytes. A new byte may equal the old one or fall on a cell's points, so
    // some files are still accepted and go on to the grid check.
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xFF);
    const auto read = LevelFile::Read(bytes);
    if (!read.level) continue;
    ASSERT_GE(read.level->cellMatrix.size(), 7u);
    for (const auto& column : read.level->cellMatrix) ASSERT_GE(column.size(), 7u);
  }
}

}  // namespace
}  // namespace zuno::test
