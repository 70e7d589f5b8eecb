/*
 * Checks that saved values come back from disk, and that a damaged, forged or unreadable save file
 * is neither taken for a good one nor lost. The fixture gives each of its tests a game runtime
 * over a temporary folder; a test saves through the static DataSerializer calls, then runs Setup
 * again so that answers come from the file and not from memory. Tests of bad files put the content
 * in place, restart, and count what a LogCapture collected. Helpers near the end build files byte
 * by byte with a matching checksum, so that the checks behind it are reached.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "game/runtime/GameRuntime.h"
#include "game/save/DataSerializer.h"

namespace zuno::test {
namespace {

namespace fs = std::filesystem;

// DataSerializer is reached through static calls, so the fixture's runtime has to be alive for the
// whole body of a test.
class DataSerializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zuno-save-XXXXXX").string();
    // mkdtemp writes the folder's final name over the six X characters, so it needs a writable
    // string that outlives the call.
    dir = mkdtemp(pattern.data());
    RuntimeOptions o;
    o.persistentDataPath = dir;
    runtime = std::make_unique<GameRuntime>(o);  // reads the save file
  }
  void TearDown() override {
    // The runtime goes before its folder, so that nothing it does while ending meets a path
    // already removed. The error code keeps a failed cleanup from throwing.
    runtime.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Asks for profile 0 whatever profile is current. Tests that look at profile 1 name its file
  // themselves.
  fs::path file() const { return DataSerializer::GetFilePath(0); }
  // Reads at most 64 MiB (1 << 26 bytes). A failed read gives a marker text, so a comparison with
  // real content fails with a readable message instead of stopping the test.
  std::string Bytes(const fs::path& p) const { return ReadWholeFile(p, size_t{1} << 26).value_or("<unreadable>"); }
  // A second start of the program: memory is dropped and rebuilt from the disk.
  void Restart() { DataSerializer::Setup(); }

  fs::path dir;
  std::unique_ptr<GameRuntime> runtime;
};

// The three flags follow divisibility by 2, 3 and 5, so neighbouring records differ and a swapped
// field or record shows. Record 0 has all three set, record 1 none, and record 6 is {6, true,
// true, false} with no salt.
std::vector<ChallengeEntry> SampleEntries(int n, int salt = 0) {
  std::vector<ChallengeEntry> entries;
  for (int i = 0; i < n; ++i) entries.push_back({i + salt, i % 2 == 0, i % 3 == 0, i % 5 == 0});
  return entries;
}

TEST_F(DataSerializerTest, FirstStartCreatesAnEmptyStoreOnDisk) {
  EXPECT_EQ(fs::path(file()), dir / "Save_0.data");
  EXPECT_TRUE(fs::exists(file()));
  LogCapture log;
  // SetUp has already created the file, so this restart reads an empty but well-formed store. That
  // must stay silent, unlike a file of zero bytes, which earns a warning.
  Restart();
  EXPECT_EQ(DataSerializer::Count(), 0u);
  for (const char* key : {"sessionStarsKey", "ChallengeEntries", "First Launch", "LastInterstitialDatetimeKey"})
    EXPECT_FALSE(DataSerializer::HasKey(key)) << key;
  EXPECT_TRUE(log.Entries().empty()) << "a first start is not a fault";
}

TEST_F(DataSerializerTest, EveryValueTypeSurvivesARestart) {
  const DateTime when =
      DateTime(std::chrono::duration_cast<DateTime::duration>(std::chrono::nanoseconds(1'712'345'678'123'456'789LL)));
  // The length is taken from the array, less the closing NUL, because building the string from a
  // plain pointer would stop at the NUL in the middle.
  static constexpr char kText[] = "caf\xc3\xa9 \0 with a NUL";
  const std::string text(kText, sizeof kText - 1);
  DataSerializer::Save("sessionStarsKey", 42);
  DataSerializer::Save("negative", std::numeric_limits<int32_t>::min());
  DataSerializer::Save("First Launch", true);
  DataSerializer::Save("noAdsCheat", false);
  DataSerializer::Save("float", 0.1f);
  DataSerializer::Save("negZero", -0.0f);
  DataSerializer::Save("double", 1.0 / 3.0);
  DataSerializer::Save("long", int64_t{1} << 40);
  DataSerializer::Save("text", text);
  DataSerializer::Save("literal", "plain");
  DataSerializer::Save("LastInterstitialDatetimeKey", when);
  DataSerializer::Save("ChallengeEntries", SampleEntries(120));
  DataSerializer::Save("emptyList", std::vector<ChallengeEntry>{});
  DataSerializer::Save("ints", std::vector<int32_t>{3, -1, 7});
  DataSerializer::Save("sessionStarsKey", 43);  // replaces, same type

  Restart();
  // There are fifteen saves but fourteen keys, as sessionStarsKey is saved twice.
  EXPECT_EQ(DataSerializer::Count(), 14u);
  EXPECT_EQ(DataSerializer::Load<int>("sessionStarsKey"), 43);
  EXPECT_EQ(DataSerializer::Load<int>("negative"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(DataSerializer::Load<bool>("First Launch"), true);
  EXPECT_EQ(DataSerializer::Load<bool>("noAdsCheat"), false);
  EXPECT_EQ(DataSerializer::Load<float>("float"), 0.1f);
  // Negative zero compares equal to zero, so equality could not show a lost sign. The value's
  // presence is asserted first because the next line dereferences it.
  ASSERT_TRUE(DataSerializer::Load<float>("negZero"));
  EXPECT_TRUE(std::signbit(*DataSerializer::Load<float>("negZero")));
  EXPECT_EQ(DataSerializer::Load<double>("double"), 1.0 / 3.0);
  EXPECT_EQ(DataSerializer::Load<int64_t>("long"), int64_t{1} << 40);
  EXPECT_EQ(DataSerializer::Load<std::string>("text"), text);
  EXPECT_EQ(DataSerializer::Load<std::string>("literal"), "plain");
  EXPECT_EQ(DataSerializer::Load<DateTime>("LastInterstitialDatetimeKey"), when);
  EXPECT_EQ(DataSerializer::Load<std::vector<ChallengeEntry>>("ChallengeEntries"), SampleEntries(120));
  EXPECT_EQ(DataSerializer::Load<std::vector<ChallengeEntry>>("emptyList"), std::vector<ChallengeEntry>{});
  EXPECT_EQ(DataSerializer::Load<std::vector<int32_t>>("ints"), (std::vector<int32_t>{3, -1, 7}));
}

// Room made ahead for new keys holds nothing by itself, and the keys saved into it, short or
// longer than the room, are stored like any other.
TEST_F(DataSerializerTest, KeysSavedIntoRoomMadeAheadAreStoredLikeAnyOther) {
  // One key is stored before any room is made, to show that Reserve leaves existing entries alone:
  // the count stays 1 and this list is compared again at the end.
  DataSerializer::Save("ChallengeEntries", SampleEntries(120));
  const std::string before = Bytes(file());
  DataSerializer::Reserve(3);
  EXPECT_EQ(DataSerializer::Count(), 1u);
  EXPECT_EQ(Bytes(file()), before) << "making room writes nothing";
  const std::string longKey(70, 'k');
  const std::string longText(300, 't');
  DataSerializer::Save("Challenge_7_Stars", int32_t{3});
  DataSerializer::Save(longKey, longText);
  DataSerializer::Save("Challenge_7_Stars", int32_t{2});  // replaces, takes no new room
  DataSerializer::Save("First Launch", true);
  // Challenge_7_Stars, the long key and First Launch have used the three reserved places, so this
  // is the fourth new key and must be stored without room made for it.
  DataSerializer::Save("beyond the room", int32_t{9});
  DataSerializer::DeleteKey("First Launch");
  DataSerializer::Reserve(1);
  DataSerializer::Save("Challenge_8_Stars", int32_t{1});
  Restart();
  // Six different keys were saved and First Launch was deleted, which leaves five.
  EXPECT_EQ(DataSerializer::Count(), 5u);
  EXPECT_EQ(DataSerializer::Load<int32_t>("Challenge_7_Stars"), 2);
  EXPECT_EQ(DataSerializer::Load<std::string>(longKey), longText);
  EXPECT_FALSE(DataSerializer::HasKey("First Launch"));
  EXPECT_EQ(DataSerializer::Load<int32_t>("beyond the room"), 9);
  EXPECT_EQ(DataSerializer::Load<int32_t>("Challenge_8_Stars"), 1);
  EXPECT_EQ(DataSerializer::Load<std::vector<ChallengeEntry>>("ChallengeEntries"), SampleEntries(120));
}

// The first save under a key fixes its type. Here that is int, so both a bool and a string are
// turned down, even though the string spells the same number.
TEST_F(DataSerializerTest, AnotherTypeUnderAKeyIsRefusedAndChangesNothing) {
  DataSerializer::Save("Challenge_3_Stars", 2);
  const std::string before = Bytes(file());

  LogCapture log;
  DataSerializer::Save("Challenge_3_Stars", true);
  DataSerializer::Save("Challenge_3_Stars", std::string("2"));
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Challenge_3_Stars\""));
  EXPECT_EQ(DataSerializer::Load<int>("Challenge_3_Stars"), 2);
  EXPECT_EQ(Bytes(file()), before) << "a refused save does not rewrite the file";

  // Loading the wrong type, or a missing key, answers nothing and says so.
  log.Clear();
  EXPECT_EQ(DataSerializer::Load<bool>("Challenge_3_Stars"), std::nullopt);
  EXPECT_EQ(DataSerializer::Load<int>("Challenge_4_Stars"), std::nullopt);
  // One error for the wrong type and one for the missing key, counted from the Clear above.
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);

  Restart();
  EXPECT_EQ(DataSerializer::Load<int>("Challenge_3_Stars"), 2);
}

TEST_F(DataSerializerTest, DeletionsReachTheFileOnlyAtTheNextWrite) {
  DataSerializer::Save("a", 1);
  DataSerializer::Save("b", 2);
  // DeleteKey changes memory only. The restart below reads the old file, so the key comes back.
  DataSerializer::DeleteKey("a");
  EXPECT_FALSE(DataSerializer::HasKey("a"));
  Restart();
  EXPECT_TRUE(DataSerializer::HasKey("a")) << "deleting alone leaves the file as it was";

  DataSerializer::DeleteKey("a");
  // Saving any key writes the whole store, so this save also carries the deletion of a to disk.
  DataSerializer::Save("c", 3);
  Restart();
  EXPECT_FALSE(DataSerializer::HasKey("a"));
  EXPECT_TRUE(DataSerializer::HasKey("b"));

  DataSerializer::DeleteAll();
  // Quitting writes the store, which is what makes DeleteAll last here, as no save follows it.
  DataSerializer::OnApplicationQuit();
  Restart();
  EXPECT_EQ(DataSerializer::Count(), 0u);
}

TEST_F(DataSerializerTest, ProfilesKeepSeparateFiles) {
  DataSerializer::Save("x", 1);
  DataSerializer::DeleteKey("x");
  // With x deleted in memory but still on disk, both unwanted effects would show: a reload would
  // bring x back at once, and a save would make it missing after the restart.
  DataSerializer::ChangeProfile(0);  // same profile: no save, no reload
  EXPECT_FALSE(DataSerializer::HasKey("x"));
  Restart();
  EXPECT_TRUE(DataSerializer::HasKey("x"));

  DataSerializer::Save("pending", true);
  DataSerializer::DeleteKey("pending");  // only in memory, written when the profile changes
  // The switch writes profile 0 before loading profile 1. Without that write, pending would be
  // back when the test returns to profile 0.
  DataSerializer::ChangeProfile(1);
  EXPECT_EQ(DataSerializer::currentProfileIndex(), 1);
  EXPECT_TRUE(fs::exists(dir / "Save_1.data"));
  EXPECT_EQ(DataSerializer::Count(), 0u);
  DataSerializer::Save("y", 2);

  DataSerializer::ChangeProfile(0);
  EXPECT_EQ(DataSerializer::Load<int>("x"), 1);
  EXPECT_FALSE(DataSerializer::HasKey("pending"));
  EXPECT_FALSE(DataSerializer::HasKey("y"));
  DataSerializer::ChangeProfile(1);
  EXPECT_EQ(DataSerializer::Load<int>("y"), 2);
  EXPECT_FALSE(DataSerializer::HasKey("x"));
}

TEST_F(DataSerializerTest, AnUnreadableFileStartsEmptyIsKeptAsideAndIsReplacedAtTheNextSave) {
  DataSerializer::Save("ChallengeEntries", SampleEntries(40));
  DataSerializer::Save("First Launch", true);
  const std::string good = Bytes(file());
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  std::string noise(600, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::string flipped = good;
  // Changes one bit in the middle byte and leaves the length as it was, so a check of sizes alone
  // would not notice.
  flipped[flipped.size() / 2] ^= 0x10;

  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 16)},
      {"random bytes", noise},
      {"one bit flipped", flipped},
      {"trailing bytes", good + "xyz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Frees the plain .bad name, so that this case's copy lands there and not under a numbered
    // name.
    fs::remove(dir / "Save_0.data.bad", ec);
    ASSERT_TRUE(WriteFileAtomically(file(), c.content));

    LogCapture log;
    Restart();
    EXPECT_EQ(DataSerializer::Count(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    // An empty file holds nothing worth keeping, so no copy is asked for. The warning is still
    // expected.
    if (!c.content.empty()) {
      EXPECT_EQ(Bytes(dir / "Save_0.data.bad"), c.content) << "nothing is silently lost";
    }

    DataSerializer::Save("k", 7);
    log.Clear();
    Restart();
    EXPECT_EQ(DataSerializer::Load<int>("k"), 7);
    EXPECT_TRUE(log.Entries().empty());
    // DeleteAll clears memory and SaveFile puts the empty store on disk, so k does not carry over
    // into the next case.
    DataSerializer::DeleteAll();
    DataSerializer::SaveFile();
  }

  // A second, different unreadable file does not replace the first copy.
  fs::remove(dir / "Save_0.data.bad");
  ASSERT_TRUE(WriteFileAtomically(file(), "first"));
  Restart();
  ASSERT_TRUE(WriteFileAtomically(file(), "second"));
  Restart();
  EXPECT_EQ(Bytes(dir / "Save_0.data.bad"), "first");
  EXPECT_EQ(Bytes(dir / "Save_0.data.bad.1"), "second");
}

TEST_F(DataSerializerTest, AWriteBeforeSetupKeepsWhatTheFileHolds) {
  DataSerializer::Save("kept", 5);
  // The program moves to another data folder that already holds a save, and writes before
  // anyone loads it.
  const fs::path other = dir / "other";
  // The new folder lies inside dir, so TearDown removes it too.
  fs::create_directories(other);
  fs::copy_file(file(), other / "Save_0.data");
  Application::SetPersistentDataPath(other);
  // Setup has not run since the path changed, so this save is the first use of the save file in
  // the other folder. The kept value must still be there afterwards.
  DataSerializer::Save("added", true);
  Restart();
  EXPECT_EQ(DataSerializer::Load<int>("kept"), 5);
  EXPECT_EQ(DataSerializer::Load<bool>("added"), true);
}

TEST_F(DataSerializerTest, TheFileIsReplacedNeverRewrittenInPlace) {
  DataSerializer::Save("a", 1);
  const std::string before = Bytes(file());
  // A second name for the current file: any write into it in place would show through.
  fs::create_hard_link(file(), dir / "old-name");
  // Replacing the file gives its name to a new file, while old-name still leads to the earlier
  // one. The check that the bytes differ proves that a write did take place.
  DataSerializer::Save("b", 2);
  EXPECT_EQ(Bytes(dir / "old-name"), before);
  EXPECT_NE(Bytes(file()), before);
  std::set<fs::path> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
  EXPECT_EQ(names, (std::set<fs::path>{"Save_0.data", "old-name"})) << "no temporary file is left behind";
}

// A child process saves without pause and is killed after a varying delay. Whatever the moment,
// the parent must load a file that holds one complete generation.
TEST_F(DataSerializerTest, AWriterKilledAtAnyInstantLeavesAWholeFile) {
  constexpr int kEntries = 20000;
  DataSerializer::Save("ChallengeEntries", SampleEntries(kEntries));
  for (int round = 0; round < 25; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      // The list is large so that a write takes long enough for the kill to land inside one.
      std::vector<ChallengeEntry> entries = SampleEntries(kEntries);
      for (int n = 1;; ++n) {
        // One write carries one generation in every record.
        for (ChallengeEntry& e : entries) e.index = n;
        DataSerializer::Save("ChallengeEntries", entries);
        // This is a second write of its own, so a kill between the two saves can leave generation
        // behind the records. That is why the parent compares the records with each other and not
        // with this key.
        DataSerializer::Save("generation", n);
        // The byte goes out only after the first round of saves. _exit ends the child without
        // running the test program's own cleanup a second time.
        if (n == 1 && write(ready[1], "x", 1) != 1) _exit(1);
      }
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 and the assertion fail, instead of leaving the parent waiting.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);  // the child has replaced the file at least once
    close(ready[0]);
    // Spreads the kills over 0 to 3999 microseconds: rounds 0 to 4 wait 0, 1237, 2474, 3711 and
    // 948.
    usleep(static_cast<useconds_t>((round * 1237) % 4000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Ending by signal shows the child was still writing when it was killed, and had not left
    // through _exit.
    ASSERT_TRUE(WIFSIGNALED(status));

    LogCapture log;
    Restart();
    ASSERT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u) << "round " << round;
    const auto entries = DataSerializer::Load<std::vector<ChallengeEntry>>("ChallengeEntries");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), size_t(kEntries));
    // The child gives all records of one write the same index, so two different values in one list
    // would mean a mix of two writes.
    for (const ChallengeEntry& e : *entries) ASSERT_EQ(e.index, entries->front().index) << "round " << round;
    EXPECT_GE(entries->front().index, 1);
  }
}

}  // namespace
}  // namespace zuno::test

namespace zuno::test {
namespace {

// Files put together by hand, with a valid checksum: the reader trusts no length and no
// enumerated byte inside them. Each entry holds a key, a type tag and the value's own archive.
std::string LE(uint64_t v, int n) {
  // Lowest byte first, whatever the machine's own order: LE(258, 4) gives the bytes 2, 1, 0, 0.
  std::string out;
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return out;
}
std::string Sealed(const std::string& payload) {
  // 64-bit FNV-1a over the payload alone. Bytes are taken as unsigned char, since a negative char
  // would be sign-extended and change the upper bits of the hash.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : payload) h = (h ^ c) * 1099511628211ull;
  // Sixteen bytes come before the payload (4 + 4 + 8) and eight after it, so an empty payload
  // makes a file of 24 bytes.
  return "ZSAV" + LE(1, 4) + LE(payload.size(), 8) + payload + LE(h, 8);
}
std::string Entry(const std::string& key, uint32_t tag, const std::string& item) {
  // Both lengths are written from the real sizes, so an entry built here is well framed and only
  // its item can be wrong. Cases with a false outer length spell the bytes out instead.
  return LE(key.size(), 8) + key + LE(tag, 4) + LE(item.size(), 8) + item;
}

TEST_F(DataSerializerTest, AForgedFileWithAValidChecksumIsRefusedWithoutAllocatingItsLengths) {
  // This byte opens the payload and also each value's own archive. The big-endian case puts 0
  // there and is refused as a whole.
  const std::string one = "\x01";
  struct Case {
    const char* name;
    std::string file;
    bool loads;  // the file as a whole is taken, the bad value is refused on reading
  };
  // A false length in the outer framing costs the whole file, while one inside an item is found
  // only when that item is loaded. The claimed sizes, such as 12 GiB for a one-letter key, are far
  // beyond the bytes present, so a reader that allocated first would fail here.
  const std::vector<Case> cases = {
      {"huge entry count", Sealed(one + LE(uint64_t(1) << 40, 8)), false},
      {"huge key length", Sealed(one + LE(1, 8) + LE(uint64_t(12) << 30, 8) + "k"), false},
      {"huge item length", Sealed(one + LE(1, 8) + LE(1, 8) + "k" + LE(1, 4) + LE(uint64_t(1) << 50, 8)), false},
      {"big-endian archive", Sealed(std::string("\x00", 1) + LE(0, 8)), false},
      {"huge string inside a value", Sealed(one + LE(1, 8) + Entry("k", 5, one + LE(uint64_t(12) << 30, 8))), true},
      {"huge list inside a value", Sealed(one + LE(1, 8) + Entry("k", 8, one + LE(uint64_t(1) << 61, 8))), true},
      {"a bool of 9", Sealed(one + LE(1, 8) + Entry("k", 2, one + "\x09")), true},
      {"a challenge entry with a bool of 2",
       Sealed(one + LE(1, 8) + Entry("k", 7, one + LE(1, 8) + LE(3, 4) + "\x01\x02\x00")), true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileAtomically(file(), c.file));
    LogCapture log;
    Restart();
    EXPECT_EQ(DataSerializer::HasKey("k"), c.loads) << c.name;
    EXPECT_EQ(log.Count(LogLevel::Warning), c.loads ? 0u : 1u) << c.name;
    if (!c.loads) continue;
    // Several types are tried because the entry's tag decides which load gets past the type check.
    // That one has to fail on the content, the others on the tag.
    EXPECT_EQ(DataSerializer::Load<bool>("k"), std::nullopt) << c.name;
    EXPECT_EQ(DataSerializer::Load<std::string>("k"), std::nullopt) << c.name;
    EXPECT_EQ(DataSerializer::Load<std::vector<int32_t>>("k"), std::nullopt) << c.name;
    EXPECT_EQ(DataSerializer::Load<std::vector<ChallengeEntry>>("k"), std::nullopt) << c.name;
    EXPECT_GE(log.Count(LogLevel::Error), 1u) << c.name;
  }
  // The walk accepts what the writer writes.
  DataSerializer::Save("s", std::string(300, 'x'));
  DataSerializer::Save("list", SampleEntries(5));
  DataSerializer::Save("b", true);
  Restart();
  EXPECT_EQ(DataSerializer::Load<std::string>("s"), std::string(300, 'x'));
  EXPECT_EQ(DataSerializer::Load<std::vector<ChallengeEntry>>("list"), SampleEntries(5));
  EXPECT_EQ(DataSerializer::Load<bool>("b"), true);
}

// A save file that is not a regular file, or far too large, is never read to its end.
// A file whose content cannot even be read is never written over: it is moved aside as it is,
// with one warning, and the store starts empty under its name.
TEST_F(DataSerializerTest, AFileThatCannotBeReadIsSetAsideNotOverwritten) {
  const bool root = ::geteuid() == 0;  // reads any file whatever its mode
  const struct {
    const char* name;
    // Returns void because ASSERT macros leave the enclosing function with a plain return. A
    // failure inside such a lambda ends the lambda, not the test.
    std::function<void()> make;
    std::function<bool(const fs::path&)> kept;
  } cases[] = {
      {"a device", [&] { fs::create_symlink("/dev/zero", file()); },
       [](const fs::path& p) { return fs::is_symlink(p); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(p); }},
      {"larger than any save",
       [&] {
         std::ofstream f(file(), std::ios::binary);
         // Writing one byte at the last offset sets the size to exactly 64 MiB without writing the
         // rest.
         f.seekp((std::streamoff(64) << 20) - 1);
         f.put('\0');
       },
       [](const fs::path& p) { return fs::file_size(p) == (uintmax_t(64) << 20); }},
      {"a folder", [&] { fs::create_directories(fs::path(file()) / "inside"); },
       [](const fs::path& p) { return fs::is_directory(p / "inside"); }},
      {"no permission",
       [&] {
         ASSERT_TRUE(WriteFileAtomically(file(), "progress of another kind"));
         fs::permissions(file(), fs::perms::none);
       },
       [](const fs::path& p) { return fs::status(p).permissions() == fs::perms::none; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Root would open the file despite its mode, so the case would not be about a failed read.
    if (root && std::string(c.name) == "no permission") continue;
    // The name must be free before make runs, as SetUp or the previous case left a regular save
    // there.
    fs::remove(file());
    c.make();
    LogCapture log;
    Restart();  // returns at once; a blocked or endless read would hang or exhaust memory here
    EXPECT_EQ(DataSerializer::Count(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    DataSerializer::Save("k", 7);
    Restart();
    EXPECT_EQ(DataSerializer::Load<int>("k"), 7) << "a fresh store took its name";
    EXPECT_TRUE(c.kept(dir / "Save_0.data.bad")) << "the file is kept as it was";
    std::error_code ec;
    fs::permissions(dir / "Save_0.data.bad", fs::perms::owner_all, ec);
    // Empties the .bad name for the next case, which expects its own file there. For the device
    // case this removes the link and not what it points to.
    fs::remove_all(dir / "Save_0.data.bad", ec);
  }
}

// Where it cannot even be moved aside, nothing is written over it.
TEST_F(DataSerializerTest, AnUnreadableFileThatCannotBeMovedIsNotWrittenOver) {
  fs::remove(file());
  // The inner folder is the mark looked for at the end: if it is still there, the folder was
  // neither replaced nor emptied.
  fs::create_directories(fs::path(file()) / "inside");
  // Every ".bad" name taken, so the folder in its place has nowhere to go.
  for (int i = 0; i < 100; ++i)
    fs::create_directories(dir / (i == 0 ? std::string("Save_0.data.bad") : "Save_0.data.bad." + std::to_string(i)));
  LogCapture log;
  Restart();
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  DataSerializer::Save("k", 7);
  // A save and an explicit write are both tried, and neither may touch the folder or add to the
  // one error logged by the restart.
  DataSerializer::SaveFile();
  EXPECT_TRUE(fs::is_directory(fs::path(file()) / "inside"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "said once";
}

// The save file belongs to the game's runtime: the engine's own runtime has none, and a save
// there is a fault said before it stops, never a write to a file nobody loaded.
TEST(DataSerializerDeathTest, ASaveWithoutAGameRuntimeIsSaidBeforeItStops) {
  // EXPECT_DEATH runs its statement in a child process and matches the text against what that
  // child prints to stderr, so the test program itself goes on. This suite uses plain TEST because
  // the fixture would bring a game runtime with it.
  EXPECT_DEATH(DataSerializer::Save("k", 1), "DataSerializer used outside a runtime");
  EXPECT_DEATH(
      {
        Runtime engineOnly({});
        DataSerializer::Save("k", 1);
      },
      "DataSerializer used in a runtime without a save file");
}

}  // namespace
}  // namespace zuno::test
