#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/AtomicFile.h"
#include "game/board/ChallengeLevel.h"

namespace zuno::test {

// A packaged data folder of a test's own for challenge levels (FOLDER/Challenges/Level_N.lvl):
// a test points the streaming assets at it once the game is up, and the game reads its levels
// from there. With the packaged data copied in, it serves as the whole packaged folder from the
// start.
class LevelFolder {
 public:
  LevelFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zuno-levels-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    std::filesystem::create_directories(path_ / "Challenges");
  }
  ~LevelFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  LevelFolder(const LevelFolder&) = delete;
  LevelFolder& operator=(const LevelFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void CopyIn(const std::filesystem::path& packaged) {
    std::error_code ec;
    std::filesystem::copy(packaged, path_, std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  void Write(int n, const Level& level) { WriteBytes(n, LevelFile::Write(level)); }
  void WriteBytes(int n, const std::string& bytes) {
    ASSERT_TRUE(WriteFileAtomically(path_ / "Challenges" / ("Level_" + std::to_string(n) + ".lvl"), bytes));
  }

  // A level with one brick of `hp` points straight above the launch point (column 3, row 6).
  static Level OneBrick(int tries, int second, int third, int hp = 1) {
    Level l = Level::Empty();
    l.tries = tries;
    l.initialAmmo = 1;
    l.secondStarThreshold = second;
    l.thirdStarThreshold = third;
    l.At(3, 6) = {LevelEditor::SquareType::Brick, hp};
    return l;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace zuno::test
