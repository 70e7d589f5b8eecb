// Turns one challenge level source into the level file the game reads:
//   zuno-level-compiler SOURCE OUTPUT
// A source with faults writes nothing and exits with 1, naming each fault with its line.
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/platform/BoundedRead.h"
#include "engine/storage/AtomicFile.h"
#include "game/screens/ChallengeSections.h"
#include "tools/levels/LevelSource.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zuno-level-compiler SOURCE OUTPUT\n";
    return 2;
  }
  const std::filesystem::path source = argv[1], output = argv[2];
  std::string error;
  const auto text = zuno::ReadWholeFile(source, zuno::tools::kMaxSourceBytes, &error);
  if (!text) {
    std::cerr << source.string() << ": " << error << "\n";
    return 1;
  }
  auto parsed = zuno::tools::ParseLevelSource(*text);
  const int number = zuno::tools::LevelNumberOfSource(source.filename().string());
  if (number == 0) parsed.errors.push_back("the file name must be Level_N.txt");
  if (parsed.source) {
    const auto* section = zuno::SectionOfChallenge(number);
    if (!section) {
      parsed.errors.push_back("challenge " + std::to_string(number) + " is outside 1 ... 120");
    } else if (section->name != parsed.source->section) {
      parsed.errors.push_back("challenge " + std::to_string(number) + " belongs to section " +
                              std::string(section->name) + ", not " + parsed.source->section);
    }
  }
  if (!parsed.errors.empty()) {
    for (const std::string& e : parsed.errors) std::cerr << source.string() << ": " << e << "\n";
    return 1;
  }
  if (!zuno::WriteFileAtomically(output, zuno::LevelFile::Write(parsed.source->level), &error)) {
    std::cerr << output.string() << ": " << error << "\n";
    return 1;
  }
  return 0;
}
