/*
 * Turns the text of a level source into a checked LevelSource and rewrites single lines of such a
 * text. ParseLevelSource strips comments, splits lines into words and fills the level from keyword
 * lines; after "grid", the next seven lines that are not blank are rows of cells. Faults are
 * collected rather than stopping at the first, and a source is returned only when there are none.
 * ParseCell and CellToken share one symbol table, so reading and printing a cell agree. WithRecord
 * and WithTries work on the raw text, which keeps the other lines and their comments as written.
 */
#include "tools/levels/LevelSource.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "game/screens/ChallengeSections.h"

namespace zuno::tools {
namespace {

using T = LevelEditor::SquareType;

// One row of the table below. hasPoints means that a number must follow the symbol directly; the
// symbols without it must stand alone.
struct Symbol {
  std::string_view text;
  T type;
  bool hasPoints;
};

// One symbol per cell type. Bricks carry their points right after the symbol.
constexpr std::array<Symbol, 14> kSymbols{{
    {".", T::Erase, false},
    {"\u25A0", T::Brick, true},     // ■
    {"\u25E4", T::Brick_NW, true},  // ◤
    {"\u25E5", T::Brick_NE, true},  // ◥
    {"\u25E2", T::Brick_SE, true},  // ◢
    {"\u25E3", T::Brick_SW, true},  // ◣
    {"+", T::Bonus, false},
    {"*", T::Star, false},
    {"Y", T::Split, false},
    {"U", T::Bounce, false},
    {"^", T::Spring, false},
    {"|", T::LaserV, false},
    {"-", T::LaserH, false},
    {"X", T::Death, false},
}};

// Carriage returns are trimmed too, so files with Windows line ends parse the same. Words does not
// split on them and relies on this.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The first '#' ends the line wherever it stands, so neither an idea text nor a cell symbol can
// contain one.
std::string_view StripComment(std::string_view line) {
  const size_t hash = line.find('#');
  return Trim(hash == std::string_view::npos ? line : line.substr(0, hash));
}

// The words are views into s, which must outlive them. Runs of blanks count as one separator and
// never produce an empty word.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// The whole text must be the number: "12" passes, while "12x", "+12" and a value too large for int
// fail. On failure out may already have changed, as "12x" leaves 12 in it, so use it only after
// true.
bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// As with ParseInt, nothing may follow the number. The finite check is needed because from_chars
// also accepts "inf" and "nan".
bool ParseFloat(std::string_view s, float& out) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on chains of operator+ here.
std::string Quoted(std::string_view token, std::string_view what) {
  std::string s = "'";
  s.append(token);
  s.append("'");
  s.append(what);
  return s;
}

// Parses one grid token; an error text when it is not a cell.
std::string ParseCell(std::string_view token, EditorCell& cell) {
  for (const Symbol& sym : kSymbols) {
    // Matching by prefix lets the points follow the symbol: "■12" leaves "12" as the rest. No
    // symbol in the table is the beginning of another, so the order of the table does not matter.
    if (token.substr(0, sym.text.size()) != sym.text) continue;
    const std::string_view rest = token.substr(sym.text.size());
    cell.squareType = sym.type;
    cell.hp = 0;
    if (!sym.hasPoints) {
      // A token such as "+3" ends here, since a bonus takes no number.
      if (!rest.empty()) return Quoted(token, ": only bricks carry points");
      return {};
    }
    if (!ParseInt(rest, cell.hp)) return Quoted(token, ": a brick needs its points after the symbol");
    // "■-3" and "■0" are readable numbers, so they get past the parse and are refused here.
    if (cell.hp <= 0) return Quoted(token, ": a brick needs at least 1 point");
    return {};
  }
  return Quoted(token, " is not a cell symbol");
}

// Rounds to two decimals, so 82.456 is recorded as 82.46 and a replayed aim can differ slightly
// from the one that was found.
std::string FormatAngle(float a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(a));
  return buf;
}

}  // namespace

// The reverse of ParseCell: a square brick with 12 points gives "■12", a bonus "+". A type missing
// from the table gives "?", which ParseCell refuses.
std::string CellToken(const EditorCell& cell) {
  for (const Symbol& sym : kSymbols)
    if (sym.type == cell.squareType) return std::string(sym.text) + (sym.hasPoints ? std::to_string(cell.hp) : "");
  return "?";
}

SourceParse ParseLevelSource(std::string_view text) {
  SourceParse out;
  LevelSource src;
  src.level = Level::Empty();
  bool haveTries = false, haveBalls = false, haveStars = false;
  int gridRow = -1;  // rows of the grid read so far, -1 before "grid"
  int lineNo = 0;
  // lineNo is captured by reference, so each message carries the line being read at that moment.
  auto error = [&](const std::string& what) { out.errors.push_back("line " + std::to_string(lineNo) + ": " + what); };

  size_t pos = 0;
  // With <=, a text ending in a newline gets one more, empty, line, which is skipped below; pos
  // then lies past the end and the loop stops.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = StripComment(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty()) continue;
    const auto words = Words(line);
    // Rows are recognised before keywords, so until seven have been read every line with content
    // is taken as a row, even "tries 3". Blank and comment lines were skipped above and do not
    // count.
    if (gridRow >= 0 && gridRow < Level::kGrid) {
      if (words.size() != static_cast<size_t>(Level::kGrid)) {
        error("a grid row needs 7 cells, this one has " + std::to_string(words.size()));
      } else {
        for (int c = 0; c < Level::kGrid; ++c) {
          // The column comes first in At: the third word of the first row goes to At(2, 0).
          const std::string e = ParseCell(words[static_cast<size_t>(c)], src.level.At(c, gridRow));
          if (!e.empty()) error(e);
        }
      }
      // A faulty row still counts, so the rows after it keep their place and the row total brings
      // no second error.
      ++gridRow;
      continue;
    }
    const std::string_view key = words[0];
    const std::vector<std::string_view> args(words.begin() + 1, words.end());
    // A failed parse may leave a wrong number in target; that does no harm because the error keeps
    // the source from being returned.
    auto oneInt = [&](int& target, int min) {
      if (args.size() != 1 || !ParseInt(args[0], target) || target < min)
        error(std::string(key) + " needs one whole number of at least " + std::to_string(min));
    };
    if (key == "section") {
      if (args.size() != 1)
        error("section needs one name");
      else
        src.section = std::string(args[0]);
    } else if (key == "idea") {
      // Taken from the line rather than from the words, so the spacing inside the sentence is
      // kept.
      src.idea = std::string(Trim(line.substr(key.size())));
    } else if (key == "tries") {
      oneInt(src.level.tries, 1);
      // Set even when the number was bad, so that one fault is not reported again as a missing
      // line.
      haveTries = true;
    } else if (key == "balls") {
      oneInt(src.level.initialAmmo, 1);
      haveBalls = true;
    } else if (key == "stars") {
      if (args.size() != 2 || !ParseInt(args[0], src.level.secondStarThreshold) ||
          !ParseInt(args[1], src.level.thirdStarThreshold))
        error("stars needs two whole numbers: the tries left for the second and the third star");
      haveStars = true;
    } else if (key == "solution") {
      // A later solution line replaces an earlier one instead of adding to it.
      src.solution.clear();
      for (std::string_view a : args) {
        float f = 0.f;
        if (!ParseFloat(a, f)) error(Quoted(a, " is not an aim angle"));
        src.solution.push_back(f);
      }
    } else if (key == "grid") {
      if (gridRow >= 0) error("a second grid");
      if (!args.empty()) error("the grid starts on the line after 'grid'");
      // Also done for a second grid, so its rows are read as rows and not reported as unknown
      // lines.
      gridRow = 0;
    } else {
      error(Quoted(key, " is not a known line"));
    }
  }
  lineNo = 0;
  if (!haveTries) error("no 'tries' line");
  if (!haveBalls) error("no 'balls' line");
  if (!haveStars) error("no 'stars' line");
  if (gridRow < Level::kGrid) error("the grid needs 7 rows, found " + std::to_string(std::max(gridRow, 0)));
  bool section = false;
  for (const auto& s : kChallengeSectionRanges) section = section || s.name == src.section;
  if (!section) error("section must be one of INTRO, EASY, MEDIUM, HARD, BONUS");
  // Checked after all lines are read, because "tries" may come after "stars". With 5 tries, "stars
  // 2 4" passes, while "stars 4 2" and "stars 2 6" do not.
  if (haveStars && haveTries) {
    const Level& l = src.level;
    if (l.secondStarThreshold < 1 || l.thirdStarThreshold < l.secondStarThreshold || l.thirdStarThreshold > l.tries)
      error("stars must satisfy 1 <= second <= third <= tries");
  }
  // The range test relies on the four corner bricks standing together in the SquareType enum, from
  // Brick_NW to Brick_SW. A type added between them would count as a brick here.
  bool anyBrick = false;
  for (const auto& column : src.level.cellMatrix)
    for (const EditorCell& cell : column)
      anyBrick = anyBrick ||
                 (cell.squareType == T::Brick || (cell.squareType >= T::Brick_NW && cell.squareType <= T::Brick_SW));
  // Asked only of a full grid; a short one has already been reported by its row count.
  if (gridRow >= Level::kGrid && !anyBrick) error("a level needs at least one brick to be won");
  if (!src.solution.empty() && haveTries && static_cast<int>(src.solution.size()) > src.level.tries)
    error("the solution uses more aims than the level has tries");
  if (out.errors.empty()) out.source = std::move(src);
  for (std::string& e : out.errors)
    if (e.rfind("line 0: ", 0) == 0) e = e.substr(8);
  return out;
}

// Replaces the stars and solution lines: thresholds 2 and 4 with aims 80 and 95.5 give "stars 2 4"
// and "solution 80.00 95.50". Comments on these two lines are lost. Each line written ends with a
// newline, even if the last one had none.
std::string WithRecord(std::string_view text, int secondStar, int thirdStar, const std::vector<float>& solution) {
  std::string stars = "stars ";
  stars.append(std::to_string(secondStar)).append(" ").append(std::to_string(thirdStar));
  std::string sol = "solution";
  for (float a : solution) sol.append(" ").append(FormatAngle(a));
  std::string out;
  bool wroteStars = false, wroteSolution = false;
  size_t pos = 0;
  std::vector<std::string> lines;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  for (const std::string& line : lines) {
    // The comment is stripped only to find the keyword; other lines are written back with theirs.
    const auto words = Words(StripComment(line));
    const std::string_view key = words.empty() ? std::string_view{} : words[0];
    if (key == "stars") {
      out += stars + "\n";
      wroteStars = true;
    } else if (key == "solution") {
      out += sol + "\n";
      wroteSolution = true;
    } else if (key == "grid" && !(wroteStars && wroteSolution)) {
      // A line still missing at this point goes in ahead of "grid", since right after it the line
      // would be read as a row of cells.
      if (!wroteStars) out += stars + "\n";
      if (!wroteSolution) out += sol + "\n";
      wroteStars = wroteSolution = true;
      out += line + "\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

// Replaces the number on each tries line and copies the other lines. A text without such a line
// gets none added.
std::string WithTries(std::string_view text, int tries) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    const auto words = Words(StripComment(line));
    if (!words.empty() && words[0] == "tries") {
      // A comment after the number stays.
      const size_t hash = line.find('#');
      out += "tries " + std::to_string(tries);
      if (hash != std::string_view::npos) out.append("   ").append(line.substr(hash));
      out += "\n";
    } else {
      out.append(line).append("\n");
    }
  }
  return out;
}

// Expects the bare file name without folders: "Level_21.txt" gives 21. The result 0 means that the
// name does not fit, and the compiler relies on that. The length test comes first, so that the
// cuts below stay within the name and "Level_.txt", which has no number, is refused.
int LevelNumberOfSource(std::string_view fileName) {
  constexpr std::string_view prefix = "Level_", suffix = ".txt";
  if (fileName.size() <= prefix.size() + suffix.size() || fileName.substr(0, prefix.size()) != prefix ||
      fileName.substr(fileName.size() - suffix.size()) != suffix)
    return 0;
  int n = 0;
  if (!ParseInt(fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size()), n)) return 0;
  return n;
}

}  // namespace zuno::tools
