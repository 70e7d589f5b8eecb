/*
 * Checks reading whole files under a size limit, against real files, folders, FIFOs and device
 * links made in a temporary folder. A table pairs each kind of file with the content or the
 * refusal it must give. The other tests cover reading into a buffer the caller keeps, and asking
 * about a path without reading it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "engine/platform/BoundedRead.h"
#include "tests/support/TempFolder.h"

namespace zuno {
namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a reader opens it.
void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Each kind of file the readers meet in place of their data: what comes back, and the one line
// that says which file and why.
TEST(BoundedRead, TakesRegularFilesWithinTheBoundAndNamesTheFileOtherwise) {
  const test::TempFolder folder("zuno-read");
  ASSERT_FALSE(folder.path().empty());
  const struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::optional<std::string> read;  // nothing: refused
    const char* why;
  } cases[] = {
      {"within the bound", [](const fs::path& f) { Write(f, "0123456789"); }, "0123456789", ""},
      {"empty", [](const fs::path& f) { Write(f, ""); }, "", ""},
      {"one byte over", [](const fs::path& f) { Write(f, "0123456789A"); }, std::nullopt,
       "has 11 bytes, more than the 10 it may have"},
      {"missing", [](const fs::path&) {}, std::nullopt, "cannot open"},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, std::nullopt,
       "is a FIFO, not a regular file"},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, std::nullopt, "is a folder, not a regular file"},
      {"dev-zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, std::nullopt,
       "is a device, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder.path() / c.name;
    // An ASSERT inside the lambda returns only from the lambda; this wrapper also ends the test
    // when the file could not be made.
    ASSERT_NO_FATAL_FAILURE(c.make(file));
    std::string error;
    // With a limit of 10, ten bytes are still accepted and eleven are not.
    const std::optional<std::string> read = ReadWholeFile(file, 10, &error);
    // An empty file gives an empty string, which is not equal to the missing value of a refusal.
    EXPECT_EQ(read, c.read);
    if (!c.read) {
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      EXPECT_NE(error.find(file.string()), std::string::npos) << error;
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
  }
}

// The kept buffer is emptied on a refusal, and keeps its room for the next read.
TEST(BoundedRead, AKeptBufferIsEmptiedOnRefusalAndReused) {
  const test::TempFolder folder("zuno-read");
  const fs::path small = folder.path() / "small", large = folder.path() / "large";
  Write(small, "abc");
  Write(large, std::string(100000, 'x'));
  std::string buffer;
  ASSERT_TRUE(ReadWholeFileInto(large, 100000, buffer));
  EXPECT_EQ(buffer.size(), 100000u);
  // Reading 3 bytes after 100000 must leave the capacity as it was, so repeated reads need no new
  // allocation.
  const size_t room = buffer.capacity();
  ASSERT_TRUE(ReadWholeFileInto(small, 100000, buffer));
  EXPECT_EQ(buffer, "abc");
  EXPECT_EQ(buffer.capacity(), room);
  // The file is one byte over this limit. The buffer still holds "abc" from the read before, and a
  // refusal must not leave that behind.
  EXPECT_FALSE(ReadWholeFileInto(large, 99999, buffer));
  EXPECT_TRUE(buffer.empty());
}

TEST(BoundedRead, AReaderOfItsOwnLearnsWhetherAPathIsARegularFileOrAbsent) {
  const test::TempFolder folder("zuno-read");
  const fs::path file = folder.path() / "file", fifo = folder.path() / "fifo";
  Write(file, "x");
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here, so a
  // blocking check would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(IsRegularFileOrAbsent(file));
  EXPECT_TRUE(IsRegularFileOrAbsent(folder.path() / "absent"));
  std::string error;
  EXPECT_FALSE(IsRegularFileOrAbsent(fifo, &error));
  EXPECT_NE(error.find("is a FIFO"), std::string::npos) << error;
  EXPECT_FALSE(IsRegularFileOrAbsent(folder.path(), &error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace zuno
