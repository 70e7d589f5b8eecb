// Fails when a function in engine/, game/ or app/ is longer than the limit, unless the list of
// tables names it (a function that is one table of values, with the reason it stays whole).
//   zuno-function-length ROOT TABLES [LIMIT]     (LIMIT defaults to 100 lines)
// A listed function that is no longer over the limit is an error too, so that the list stays
// what it says.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/checks/FunctionSpans.h"

namespace fs = std::filesystem;
using zuno::tools::FindFunctions;
using zuno::tools::FunctionSpan;

namespace {

// One entry of the list. Its `used` flag is set once an over-limit function matches it, and
// entries still unset after the scan are reported as stale.
struct Table {
  std::string file;
  std::string function;
  int line = 0;  // in the list
  bool used = false;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".hpp" || e == ".cpp" || e == ".cc" || e == ".inl";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: zuno-function-length ROOT TABLES [LIMIT]\n";
    return 2;
  }
  const fs::path root = argv[1];
  const int limit = argc == 4 ? std::atoi(argv[3]) : 100;
  // Findings set this to 1 and the run goes on, so one run reports them all; a bad command line,
  // an unreadable list or a missing folder returns 2 at once.
  int status = 0;

  std::vector<Table> tables;
  {
    std::ifstream in(argv[2]);
    if (!in) {
      std::cerr << "function length: cannot read the list of tables " << argv[2] << "\n";
      return 2;
    }
    std::string line;
    // Blank and comment lines are counted too, so that n is the real line number in the messages.
    for (int n = 1; std::getline(in, line); ++n) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      Table t;
      std::string reason;
      // Extraction stops at white space, so neither the path nor the name may contain any. The
      // rest of the line, with its leading blank, is the reason; it must be there but is not kept.
      fields >> t.file >> t.function;
      std::getline(fields, reason);
      t.line = n;
      if (t.function.empty() || reason.find_first_not_of(" \t") == std::string::npos) {
        std::cerr << argv[2] << ":" << n << ": a table is listed as FILE FUNCTION REASON\n";
        status = 1;
        continue;
      }
      tables.push_back(t);
    }
  }

  std::vector<fs::path> files;
  for (const char* layer : {"engine", "game", "app"}) {
    // Checked first because the iterator below throws on a folder that does not exist.
    if (!fs::is_directory(root / layer)) {
      std::cerr << "function length: no folder " << (root / layer).string() << "\n";
      return 2;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root / layer))
      if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps the messages in the same order from
  // run to run.
  std::sort(files.begin(), files.end());

  size_t functions = 0;
  FunctionSpan longest;
  std::string longestFile;
  for (const fs::path& path : files) {
    // Relative to ROOT and with forward slashes, the form the list's FILE column must have to
    // match.
    const std::string rel = fs::relative(path, root).generic_string();
    std::vector<FunctionSpan> spans;
    try {
      // Unbalanced braces make this throw; the file then counts as a failure and the scan goes on
      // with the next one.
      spans = FindFunctions(ReadAll(path));
    } catch (const std::exception& e) {
      std::cerr << rel << ": cannot follow its braces (" << e.what() << ")\n";
      status = 1;
      continue;
    }
    functions += spans.size();
    for (const FunctionSpan& f : spans) {
      if (f.Lines() <= limit) continue;
      // The name must match as written at the definition, class included. Overloads in one file
      // share an entry, while a repeated entry stays unused because the first match is taken.
      auto table = std::find_if(tables.begin(), tables.end(),
                                [&](const Table& t) { return t.file == rel && t.function == f.name; });
      if (table != tables.end()) {
        table->used = true;
        continue;
      }
      if (f.Lines() > longest.Lines()) {
        longest = f;
        longestFile = rel;
      }
      std::cerr << rel << ":" << f.firstLine << ": " << f.name << " is " << f.Lines() << " lines, over " << limit
                << "; split it at its natural seams (or, if it is one table of values, list it in " << argv[2] << ")\n";
      status = 1;
    }
  }
  // This has to wait until every file is scanned, since any of them may still use an entry.
  for (const Table& t : tables) {
    if (t.used) continue;
    std::cerr << argv[2] << ":" << t.line << ": " << t.file << " " << t.function << " is not a function over " << limit
              << " lines (any more): take it off the list\n";
    status = 1;
  }
  std::cout << "function length: " << functions << " functions in " << files.size() << " files, "
            << std::count_if(tables.begin(), tables.end(), [](const Table& t) { return t.used; }) << " listed tables"
            << (status ? ", FAILED" : ", none over " + std::to_string(limit) + " lines") << "\n";
  return status;
}
