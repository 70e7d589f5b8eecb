#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "fuzz/Readers.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;

// Every saved input of the fuzz targets (the seeds from files the game writes and the inputs
// that once broke a reader) goes through the same reader in this build, under its sanitizers.
TEST(ReaderCorpus, EverySavedInputIsReadWithoutFault) {
  const fs::path root = fs::path(ZUNO_SOURCE_DIR) / "tests" / "corpus";
  for (const auto& reader : fuzz::kReaders) {
    const fs::path folder = root / reader.name;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    std::vector<fs::path> inputs;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file()) inputs.push_back(e.path());
    std::sort(inputs.begin(), inputs.end());
    EXPECT_FALSE(inputs.empty()) << folder << " holds no inputs";
    for (const fs::path& input : inputs) {
      SCOPED_TRACE(input.string());
      const auto bytes = ReadWholeFile(input, size_t{1} << 20);
      ASSERT_TRUE(bytes.has_value());
      reader.read(*bytes);
    }
  }
  fuzz::ReaderRig::Reset();
}

}  // namespace
}  // namespace zuno::test
