/*
 * Reads and writes the player's preferences: level and stars, the interrupted run's board, skins
 * and settings. Single integers pass through ReadInt, which applies the key's range and fallback,
 * and through SetInt, which also asks for a commit. The board is one string of JSON records.
 * Saving appends them to a shared buffer; loading splits the string, tries a strict reader on each
 * record, turns to a JSON parser for other spellings, then checks kinds and cells. Changes that
 * belong together open a PlayerPrefs::Batch first, and the commits asked for inside it wait until
 * it closes.
 */
#include "game/save/PlayerPrefsManager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/platform/FloatText.h"
#include "engine/storage/PreferenceStore.h"
#include "game/core/GameConstants.h"
#include "game/core/Languages.h"
#include "game/core/Playfield.h"

namespace zuno {
namespace {

// A stored integer as its key declares it: in its range, or its fallback with one warning.
int ReadInt(const StoredKey<int32_t>& key) {
  return PlayerPrefs::GetInt(key.name, key.fallback, key.range.min, key.range.max);
}
constexpr int32_t kMaxLevel = kMaxStoredLevel;

// The board's cells, as a saved position falls into them: the seven columns, and the rows from
// the one a new row is built in down to below the bottom line.
constexpr int kFirstRow = -1;
constexpr int kLastRow = 10;
// Rows -1 to 10 make 12, so seven columns give 84 cells.
constexpr size_t kBoardCells = Playfield::kColumns * (kLastRow - kFirstRow + 1);
constexpr size_t kLongestRecord = 128;   // a record of the largest numbers is about 110 characters
constexpr size_t kReportedRecords = 10;  // skipped records named one by one; the rest are counted
// Rounds to the nearest cell, so a position 2.4 cells right of the origin is in column 2; rows
// count downwards as y falls. The finite test comes first because NaN would pass the range
// comparisons below. The range is tested while the values are still floats, since casting one too
// large for an int is undefined.
std::optional<std::pair<int, int>> CellOf(const glm::vec3& p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
  const float column = std::round((p.x - Playfield::kOrigin.x) / Playfield::kCell);
  const float row = std::round((Playfield::kRowRestY - p.y) / Playfield::kCell);
  if (column < 0 || column >= Playfield::kColumns || row < kFirstRow || row > kLastRow) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(column), static_cast<int>(row));
}

// Numbers parse straight to float, so a position written in its shortest round-trip form
// reads back bit for bit (a detour through double could round twice).
using FloatJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Inside an open batch the commit asked for here waits for the batch, so grouped changes may use
// this too.
void SetInt(const char* key, int value) {
  PlayerPrefs::SetInt(key, value);
  PlayerPrefs::Save();
}

// Callers do their sum in 64 bits and clamp it here: 2147483647 plus 5 stays 2147483647 instead of
// overflowing.
int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Writes the form that CanonicalRecord::Float takes back. A bare "3" becomes "3.0", while text
// that already has a point or an exponent stays as it is.
void AppendFloat(std::string& out, float v) {
  // JSON has no spelling for NaN or infinity, so writing one would cost the whole record on
  // loading.
  if (!std::isfinite(v)) {
    Log::Warning("Board save: a square position is not a finite number; it is written as 0");
    v = 0.f;
  }
  char buffer[32];
  const auto result = FloatToChars(buffer, buffer + sizeof buffer, v);
  const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  out += text;
  // Keep it a decimal number (and keep the sign of -0).
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Returns false so that a caller can give its reason and refuse in one return statement.
bool Fail(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

// Fills out from an optional member. False means that the record is refused, with the reason in
// why and out left unchanged.
bool ReadInt(const FloatJson& record, const char* name, int32_t& out, std::string& why) {
  auto it = record.find(name);
  if (it == record.end()) return true;  // absent members keep their defaults
  // This test must come before the signed one, because is_number_integer is true for unsigned
  // values as well. Read as int64, 18446744073709551615 would turn into -1 and pass the range
  // test.
  if (it->is_number_unsigned()) {
    const uint64_t u = it->get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<int32_t>::max())) return Fail(why, std::string(name) + " out of range");
    out = static_cast<int32_t>(u);
    return true;
  }
  if (it->is_number_integer()) {
    const int64_t i = it->get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
      return Fail(why, std::string(name) + " out of range");
    out = static_cast<int32_t>(i);
    return true;
  }
  // A number with a fraction or an exponent ends here too, so 5.0 is refused as an hp.
  return Fail(why, std::string(name) + " is not an integer");
}

// Unlike ReadInt this takes any JSON number, so a position written with a plain 3 is read as well.
bool ReadFloat(const FloatJson& object, const char* name, float& out, std::string& why) {
  auto it = object.find(name);
  if (it == object.end()) return true;
  if (!it->is_number()) return Fail(why, std::string("position.") + name + " is not a number");
  out = it->get<float>();
  return true;
}

// The kinds of a record, checked before they become a square.
std::optional<SaveSquare> CheckedKinds(int32_t hp, int32_t type, int32_t brickType, int32_t abilityType,
                                       std::string& why) {
  // Values outside the enumerations would index past the square's children.
  if (type < 1 || type > 4) {
    why = "type " + std::to_string(type) + " is not a square content";
    return std::nullopt;
  }
  if (brickType < 0 || brickType > 4) {
    why = "brickType " + std::to_string(brickType) + " is not a brick shape";
    return std::nullopt;
  }
  // -1 stands for no ability. It passes here and is refused below only when the square's type is
  // ABILITY.
  if (abilityType < -1 || abilityType > 5) {
    why = "abilityType " + std::to_string(abilityType) + " is not an ability";
    return std::nullopt;
  }
  if (type == static_cast<int32_t>(SQUARE_TYPE::ABILITY) && abilityType < 0) {
    why = "an ability without its kind";
    return std::nullopt;
  }
  // A brick of no points could never be destroyed and would end the run.
  if (type == static_cast<int32_t>(SQUARE_TYPE::BRICK) && (hp < 1 || hp > 2 * kMaxLevel)) {
    why = "a brick of " + std::to_string(hp) + " points";
    return std::nullopt;
  }
  // The casts to the enumerations come only after the range tests above.
  SaveSquare s;
  s.hp = hp;
  s.type = static_cast<SQUARE_TYPE>(type);
  s.brickType = static_cast<BRICK_TYPE>(brickType);
  s.abilityType = abilityType;
  return s;
}

// Reads the record exactly as AppendRecord writes it, without building a JSON tree (the save of
// a collected star reads the whole board in mid-volley). Anything else, even valid JSON in
// another spelling, is left to the JSON parser.
class CanonicalRecord {
 public:
  // Only a view is kept, so the text must outlive the reader. Each successful read takes its part
  // off the front of rest_; a failed one leaves rest_ as it was.
  explicit CanonicalRecord(std::string_view text) : rest_(text) {}
  bool Literal(std::string_view word) {
    if (!rest_.starts_with(word)) return false;
    rest_.remove_prefix(word.size());
    return true;
  }
  // A JSON integer: an optional minus, then 0 or digits without a leading zero.
  bool Int(int32_t& out) {
    const size_t digits = rest_.starts_with('-') ? 1 : 0;
    if (rest_.size() <= digits || !IsDigit(rest_[digits])) return false;
    // std::from_chars would read "007" as 7, which JSON does not allow, so leading zeros are
    // refused before it is called.
    if (rest_[digits] == '0' && rest_.size() > digits + 1 && IsDigit(rest_[digits + 1])) return false;
    return Parse(out);
  }
  // A JSON number with a fraction or an exponent, as the shortest float form is written.
  bool Float(float& out) {
    // The token is first measured by JSON's grammar and only then converted: "-12.5e3" passes,
    // while "01.5", ".5" and "1." do not.
    size_t i = rest_.starts_with('-') ? 1 : 0;
    const size_t intStart = i;
    while (i < rest_.size() && IsDigit(rest_[i])) ++i;
    if (i == intStart || (rest_[intStart] == '0' && i > intStart + 1)) return false;
    bool decorated = false;
    if (i < rest_.size() && rest_[i] == '.') {
      const size_t fraction = ++i;
      while (i < rest_.size() && IsDigit(rest_[i])) ++i;
      if (i == fraction) return false;
      decorated = true;
    }
    if (i < rest_.size() && (rest_[i] == 'e' || rest_[i] == 'E')) {
      ++i;
      if (i < rest_.size() && (rest_[i] == '+' || rest_[i] == '-')) ++i;
      const size_t exponent = i;
      while (i < rest_.size() && IsDigit(rest_[i])) ++i;
      if (i == exponent) return false;
      decorated = true;
    }
    // A plain "3" is not what AppendFloat writes, so it is left to the JSON parser.
    if (!decorated) return false;
    const std::string_view token = rest_.substr(0, i);
    float v = 0.f;
    const auto [ptr, ec] = FloatFromChars(token.data(), token.data() + token.size(), v);
    // The conversion must use up the whole token and give a finite value, so a number too large
    // for a float is refused.
    if (ec != std::errc() || ptr != token.data() + token.size() || !std::isfinite(v)) return false;
    out = v;
    rest_.remove_prefix(i);
    return true;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  bool Parse(int32_t& out) {
    // A number beyond int32, such as 3000000000, fails here. The record then goes to the JSON
    // parser, and the other ReadInt reports it as out of range.
    const auto [ptr, ec] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), out);
    if (ec != std::errc()) return false;
    rest_.remove_prefix(static_cast<size_t>(ptr - rest_.data()));
    return true;
  }
  std::string_view rest_;
};

// canonical tells whether the text had the exact layout. If it did, an empty result means that the
// kinds were refused and why holds the reason; if not, nothing has been decided and the caller
// must try the JSON parser.
std::optional<SaveSquare> ParseCanonicalRecord(std::string_view text, bool& canonical, std::string& why) {
  CanonicalRecord r(text);
  int32_t hp = 0, type = 0, brickType = 0, abilityType = 0;
  glm::vec3 p{0.f};
  // The chain stops at the first mismatch. Its literals and their order must match
  // AppendBoardSaveString character for character.
  canonical = r.Literal("{\"hp\":") && r.Int(hp) && r.Literal(",\"type\":") && r.Int(type) &&
              r.Literal(",\"brickType\":") && r.Int(brickType) && r.Literal(",\"abilityType\":") &&
              r.Int(abilityType) && r.Literal(",\"position\":{\"x\":") && r.Float(p.x) && r.Literal(",\"y\":") &&
              r.Float(p.y) && r.Literal(",\"z\":") && r.Float(p.z) && r.Literal("}}") && r.AtEnd();
  if (!canonical) return std::nullopt;
  std::optional<SaveSquare> s = CheckedKinds(hp, type, brickType, abilityType, why);
  if (s) s->position = p;
  return s;
}

std::optional<SaveSquare> ParseRecord(std::string_view text, std::string& why) {
  bool canonical = false;
  // A record in canonical form is settled here even when it was refused, since the JSON parser
  // would only reach the same verdict more slowly.
  if (std::optional<SaveSquare> s = ParseCanonicalRecord(text, canonical, why); canonical) return s;
  // With exceptions off, malformed text comes back as a discarded value, so one bad record does
  // not end the loading of the others.
  const FloatJson record = FloatJson::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (record.is_discarded()) {
    why = "not valid JSON";
    return std::nullopt;
  }
  if (!record.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  // Absent members take the values of a default square, and those go through CheckedKinds like
  // stored ones.
  const SaveSquare defaults;
  int32_t hp = defaults.hp;
  int32_t type = static_cast<int32_t>(defaults.type);
  int32_t brickType = static_cast<int32_t>(defaults.brickType);
  int32_t abilityType = defaults.abilityType;
  if (!ReadInt(record, "hp", hp, why) || !ReadInt(record, "type", type, why) ||
      !ReadInt(record, "brickType", brickType, why) || !ReadInt(record, "abilityType", abilityType, why))
    return std::nullopt;
  std::optional<SaveSquare> s = CheckedKinds(hp, type, brickType, abilityType, why);
  if (!s) return std::nullopt;
  if (auto pos = record.find("position"); pos != record.end()) {
    if (!pos->is_object()) {
      why = "position is not an object";
      return std::nullopt;
    }
    if (!ReadFloat(*pos, "x", s->position.x, why) || !ReadFloat(*pos, "y", s->position.y, why) ||
        !ReadFloat(*pos, "z", s->position.z, why))
      return std::nullopt;
  }
  return s;
}

void AppendInt(std::string& out, int32_t v) {
  // The longest int32, -2147483648, has 11 characters, so the conversion cannot run out of room.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, result.ptr);
}

// SkinCount entries, or nothing when a piece is not a decimal integer or there are too many.
std::optional<std::vector<int>> ParseSkinArray(std::string_view text) {
  // Entries that the text does not reach stay 0, which GetLockedSkins counts as locked. A shorter
  // stored list is therefore still readable.
  std::vector<int> entries(GameConstants::SkinCount, 0);
  size_t index = 0;
  for (size_t start = 0;;) {
    // When no separator is left, find returns npos and min turns it into the end of the text, so
    // the last piece needs no special case.
    const size_t end = std::min(text.find(PlayerPrefsManager::SKIN_SEPARATOR, start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // An empty piece refuses the whole list, and so does a trailing separator, which leaves an
    // empty piece at the end.
    if (piece.empty() || ec != std::errc() || ptr != piece.data() + piece.size()) return std::nullopt;
    if (index >= entries.size()) return std::nullopt;
    entries[index++] = value;
    if (end == text.size()) break;
    start = end + 1;
  }
  return entries;
}

}  // namespace

// --- Level and stars ---------------------------------------------------------------------------

int PlayerPrefsManager::GetLevelRecord() { return ReadInt(keys::LevelRecord); }

void PlayerPrefsManager::CheckNewLevelRecord(int newLevel) {
  // Writes only when the level beats the stored record, so calling this with a lower or equal
  // level costs no commit.
  if (GetLevelRecord() < newLevel) SetInt(LEVEL_RECORD_KEY, newLevel);
}

int PlayerPrefsManager::GetPlayerStarStock() { return ReadInt(keys::StarsStock); }
void PlayerPrefsManager::SetPlayerStarStock(int value) { SetInt(STARS_STOCK_KEY, value); }

int PlayerPrefsManager::GetRewardStarsPaid() { return ReadInt(keys::RewardStarsPaid); }
// The name is passed on as a C string, so it must end in a null character, as a string literal
// does.
void PlayerPrefsManager::SetRewardStarsPaid(int total) { SetInt(keys::RewardStarsPaid.name.data(), total); }

void PlayerPrefsManager::IncreasePlayerStarStock(int increment) {
  SetPlayerStarStock(ClampToInt(int64_t(GetPlayerStarStock()) + increment));
  // Raised after the stock is set, so a listener that reads the stock finds the new value. It
  // carries the full increment even if the sum was clamped, and inside a batch it comes before the
  // commit.
  onStarsEarned().Raise(increment);
}

// The result is not held at zero here, so callers check first that the stock covers the cost.
void PlayerPrefsManager::SpendPlayerStarStock(int decrement) {
  SetPlayerStarStock(ClampToInt(int64_t(GetPlayerStarStock()) - decrement));
  onStarsSpent().Raise(decrement);
}

// --- Board of the interrupted run --------------------------------------------------------------

std::string PlayerPrefsManager::BuildBoardSaveString(const std::vector<SaveSquare>& squares) {
  std::string out;
  AppendBoardSaveString(out, squares);
  return out;
}

void PlayerPrefsManager::AppendBoardSaveString(std::string& out, const std::vector<SaveSquare>& squares) {
  // The 96 is an estimate that spares regrowth; the string still grows if the records turn out
  // longer.
  out.reserve(out.size() + squares.size() * 96);
  for (const SaveSquare& s : squares) {
    // CanonicalRecord expects this member order and these spellings without spaces. If only one
    // side changed, every record would take the slower way through the JSON parser.
    out += "{\"hp\":";
    AppendInt(out, s.hp);
    out += ",\"type\":";
    AppendInt(out, static_cast<int32_t>(s.type));
    out += ",\"brickType\":";
    AppendInt(out, static_cast<int32_t>(s.brickType));
    out += ",\"abilityType\":";
    AppendInt(out, s.abilityType);
    out += ",\"position\":{\"x\":";
    AppendFloat(out, s.position.x);
    out += ",\"y\":";
    AppendFloat(out, s.position.y);
    out += ",\"z\":";
    AppendFloat(out, s.position.z);
    out += "}}";
    // The last record gets its separator too; without one, ParseBoardSaveString would not see it
    // as a record.
    out += BOARD_RECORD_SEPARATOR;
  }
}

std::vector<SaveSquare> PlayerPrefsManager::ParseBoardSaveString(std::string_view text) {
  std::vector<SaveSquare> squares;
  ParseBoardSaveString(text, squares);
  return squares;
}

void PlayerPrefsManager::ParseBoardSaveString(std::string_view text, std::vector<SaveSquare>& squares) {
  // Emptying the caller's vector keeps its capacity, which CollectStar relies on to avoid new
  // allocations.
  squares.clear();
  size_t refused = 0;
  // Every record ends with the separator; what follows the last one is not a record.
  size_t start = 0;
  // The number counts refused records as well, from 0, so a warning gives the record's place in
  // the text.
  for (size_t record = 0;; ++record) {
    const size_t end = text.find(BOARD_RECORD_SEPARATOR, start);
    if (end == std::string_view::npos) break;
    std::string why;
    if (auto square = ParseRecord(text.substr(start, end - start), why))
      squares.push_back(*square);
    else if (++refused <= kReportedRecords)
      Log::Warning("Board save: record " + std::to_string(record) + " skipped (" + why + ")");
    start = end + 1;
  }
  // The total includes the records already named: 14 refused ones give ten warnings and then this
  // one with 14.
  if (refused > kReportedRecords) Log::Warning("Board save: " + std::to_string(refused) + " records skipped in all");
}

bool PlayerPrefsManager::IsSavePresent() {
  static_assert(keys::LevelSave.fallback.empty(), "an absent save reads as no save");
  // An empty string counts as no save, which is how OnGameOver clears the board.
  return PlayerPrefs::Store().HasNonEmptyString(LEVEL_SAVE_KEY);
}

// Board saves happen in play (after each row, and with every star collected in mid-volley):
// their text is built in one buffer that keeps its capacity.
std::string& PlayerPrefsManager::BoardText() {
  // The one buffer serves saving, loading and star collection, so its content holds only until the
  // next of these calls. Room for a full board, 84 records of 128 characters, is reserved at first
  // use.
  static std::string text = [] {
    std::string room;
    room.reserve(kBoardCells * kLongestRecord);
    return room;
  }();
  return text;
}

void PlayerPrefsManager::SaveBoard(const std::vector<SaveSquare>& squares, int currentLevel, int ammo) {
  // The board, its level and its balls come back together or not at all.
  PlayerPrefs::Batch oneSave;
  std::string& text = BoardText();
  text.clear();
  AppendBoardSaveString(text, squares);
  PlayerPrefs::SetString(LEVEL_SAVE_KEY, text);
  PlayerPrefs::SetInt(CURRENT_LEVEL_KEY, currentLevel);
  // This commit and the one in SetBallCount both wait for the batch, so neither splits the save.
  PlayerPrefs::Save();
  SetBallCount(ammo);
}

std::vector<SaveSquare> PlayerPrefsManager::FitToBoard(std::vector<SaveSquare> squares) {
  // A board holds one square per cell: a record outside the cells or on a taken one is refused,
  // so a forged save can never ask for more squares than the board has.
  std::array<std::array<bool, Playfield::kColumns>, kLastRow - kFirstRow + 1> taken{};
  size_t refused = 0;
  // The predicate marks cells as it goes, so the first square of a cell stays and later ones in
  // the same cell are dropped.
  std::erase_if(squares, [&](const SaveSquare& square) {
    const auto cell = CellOf(square.position);
    const char* why = nullptr;
    if (!cell) {
      why = "its position is outside the board";
    } else if (bool& t = taken[static_cast<size_t>(cell->second - kFirstRow)][static_cast<size_t>(cell->first)]; t) {
      why = "its cell holds another square";
    } else {
      // t refers to the cell's own entry in taken, where row -1 has index 0, so this marks the
      // cell for the squares that follow.
      t = true;
      return false;
    }
    if (++refused <= kReportedRecords) Log::Warning(std::string("Board save: a square skipped (") + why + ")");
    return true;
  });
  if (refused > kReportedRecords) Log::Warning("Board save: " + std::to_string(refused) + " squares skipped in all");
  return squares;
}

void PlayerPrefsManager::CollectStar(const glm::vec3& restingPosition, bool fromSavedBoard) {
  // The stock and the saved board change together: a run resumed from before the volley must not
  // offer the same star again.
  PlayerPrefs::Batch oneSave;
  IncreasePlayerStarStock(1);
  // A star that is not on the saved board needs no change there; only the stock grows.
  if (!fromSavedBoard || !IsSavePresent()) return;
  const auto cell = CellOf(restingPosition);
  // Static so that its capacity is kept from one star to the next.
  static std::vector<SaveSquare> squares;
  std::string& text = BoardText();
  if (!PlayerPrefs::Store().CopyString(LEVEL_SAVE_KEY, text)) return;
  ParseBoardSaveString(text, squares);
  const size_t before = squares.size();
  // Cells are compared instead of exact positions, so a small difference in coordinates still
  // finds the star. The test of cell itself matters: two empty optionals compare equal, and
  // without it a star position off the board would remove saved stars that are also off it.
  std::erase_if(squares,
                [&](const SaveSquare& q) { return q.type == SQUARE_TYPE::STAR && cell && CellOf(q.position) == cell; });
  // With no star found in that cell the stored text stays as it is and need not be written again.
  if (squares.size() == before) return;
  text.clear();
  AppendBoardSaveString(text, squares);
  // No Save call is needed after this, because the change is committed with the stock when the
  // batch closes.
  PlayerPrefs::SetString(LEVEL_SAVE_KEY, text);
}

std::vector<SaveSquare> PlayerPrefsManager::GetSavedSquares() {
  std::vector<SaveSquare> squares;
  std::string& text = BoardText();
  // If there is no text to copy, squares stays empty and the result is an empty board.
  if (PlayerPrefs::Store().CopyString(LEVEL_SAVE_KEY, text)) ParseBoardSaveString(text, squares);
  return FitToBoard(std::move(squares));
}

int PlayerPrefsManager::GetSavedLevel() { return ReadInt(keys::CurrentLevel); }
// Stores one less than the level given, so 8 is kept as 7, whereas SaveBoard stores its level
// unchanged under the same key. The 64-bit subtraction keeps the smallest int from overflowing.
void PlayerPrefsManager::SaveLevel(int level) { SetInt(CURRENT_LEVEL_KEY, ClampToInt(int64_t(level) - 1)); }
void PlayerPrefsManager::SetBallCount(int count) { SetInt(BALL_COUNT_KEY, count); }
int PlayerPrefsManager::GetSavedBallCount() { return ReadInt(keys::BallCount); }

void PlayerPrefsManager::OnGameOver() {
  // The steps below ask for commits of their own. Without the batch a stop between them could
  // leave the level reset but the old ball count or a used continue in place.
  PlayerPrefs::Batch oneSave;
  PlayerPrefs::SetString(LEVEL_SAVE_KEY, "");
  PlayerPrefs::SetInt(CURRENT_LEVEL_KEY, 1);
  PlayerPrefs::Save();
  SetBallCount(1);
  RestoreContinue();
}

// --- Checkpoint and continue -------------------------------------------------------------------

void PlayerPrefsManager::StoreCheckpoint(int level) { SetInt(CHECKPOINT_LEVEL_KEY, level); }

void PlayerPrefsManager::OnCheckpointUsed() { SetInt(CHECKPOINT_LEVEL_KEY, 0); }
int PlayerPrefsManager::GetCheckpointLevel() { return ReadInt(keys::CheckpointLevel); }
bool PlayerPrefsManager::IsContinueAvailable() { return ReadInt(keys::ContinueStock) > 0; }
void PlayerPrefsManager::OnContinueUsed() { SetInt(CONTINUE_STOCK_KEY, 0); }
// Sets the stock to 1 instead of adding to it, so unused continues do not pile up over several
// runs.
void PlayerPrefsManager::RestoreContinue() { SetInt(CONTINUE_STOCK_KEY, 1); }

// --- Skins -------------------------------------------------------------------------------------

std::vector<int> PlayerPrefsManager::GetUnlockedSkins() {
  // The result has one entry for each skin, 0 for locked, and is not a list of indices. It is
  // empty when the stored text cannot be read, which callers must allow for.
  const std::string stored = PlayerPrefs::GetString(SKIN_ARRAY_SAVE_KEY, DEFAULT_SKIN_ARRAY);
  if (auto entries = ParseSkinArray(stored)) return std::move(*entries);
  Log::Error("Skin array \"" + stored + "\" cannot be read");
  return {};
}

std::vector<int> PlayerPrefsManager::GetLockedSkins() {
  // Here the result does hold indices: entries 1, 0, 0 give 1 and 2. An unreadable skin array
  // gives an empty list, the same as when no skin is locked.
  std::vector<int> locked;
  const std::vector<int> unlocked = GetUnlockedSkins();
  for (size_t i = 0; i < unlocked.size(); ++i)
    if (unlocked[i] == 0) locked.push_back(static_cast<int>(i));
  return locked;
}

void PlayerPrefsManager::SetSkinEntry(int index, int value) {
  if (index < 0 || index >= GameConstants::SkinCount) {
    Log::Error("Skin index " + std::to_string(index) + " is out of range");
    return;
  }
  std::vector<int> entries = GetUnlockedSkins();
  // An unreadable array is left in the store as it is instead of being replaced by a fresh one.
  if (entries.empty()) return;
  entries[static_cast<size_t>(index)] = value;
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The separator goes only between entries, as ParseSkinArray refuses a list that ends with
    // one. The whole list is written, so one that was stored shorter is filled up with zeros.
    if (i) text += SKIN_SEPARATOR;
    text += std::to_string(entries[i]);
  }
  PlayerPrefs::SetString(SKIN_ARRAY_SAVE_KEY, text);
  PlayerPrefs::Save();
}

void PlayerPrefsManager::UnlockSkinByIndex(int index) { SetSkinEntry(index, 1); }
void PlayerPrefsManager::LockSkinByIndex(int index) { SetSkinEntry(index, 0); }
int PlayerPrefsManager::GetSelectedSkinIndex() { return ReadInt(keys::SelectedSkin); }
void PlayerPrefsManager::SetSelectedSkin(int index) { SetInt(SELECTED_SKIN_KEY, index); }

// --- Other settings ----------------------------------------------------------------------------

int PlayerPrefsManager::GetGameOverCount() { return ReadInt(keys::GameOverCount); }

void PlayerPrefsManager::IncrementGameOverCount() {
  const int64_t next = int64_t(GetGameOverCount()) + 1;
  // Past the maximum the count goes back to 1, not 0, so it does not look as if no run had ended.
  SetInt(GAMEOVER_COUNT_KEY, next > MAX_GAMEOVER_COUNT ? 1 : static_cast<int>(next));
}

int PlayerPrefsManager::GetLang() { return ReadInt(keys::Language); }

void PlayerPrefsManager::SetLang(int lang) {
  if (!IsConfiguredLanguage(lang)) {
    Log::Error("Language " + std::to_string(lang) + " is not configured");
    return;
  }
  SetInt(LANGUAGE_KEY, lang);
}

bool PlayerPrefsManager::HasSelectedLanguage() { return ReadInt(keys::SelectedLanguage) == 1; }
void PlayerPrefsManager::SetSelectedLanguage() { SetInt(SELECTED_LANGUAGE_KEY, 1); }
bool PlayerPrefsManager::HasSignedCoppa() { return ReadInt(keys::ShowedCoppa) == 1; }
void PlayerPrefsManager::SetSignedCoppa() { SetInt(SHOWED_COPPA_KEY, 1); }
bool PlayerPrefsManager::HasSignedGDPR() { return ReadInt(keys::ShowedGdpr) == 1; }
void PlayerPrefsManager::SetSignedGDPR() { SetInt(SHOWED_GDPR_KEY, 1); }
bool PlayerPrefsManager::IsAudioEnabled() { return ReadInt(keys::AudioEnabled) == 1; }

// Returns the new state as it was stored, 1 for on and 0 for off.
int PlayerPrefsManager::ToggleAudio() {
  const int next = IsAudioEnabled() ? 0 : 1;
  SetInt(AUDIO_ENABLED_KEY, next);
  return next;
}

bool PlayerPrefsManager::IsReduceMotion() { return ReadInt(keys::ReduceMotion) == 1; }

bool PlayerPrefsManager::ToggleReduceMotion() {
  const bool next = !IsReduceMotion();
  SetInt(REDUCE_MOTION_KEY, next ? 1 : 0);
  return next;
}

bool PlayerPrefsManager::HighContrastBricks() {
  return ReadInt(keys::HighContrastBricks) == 1;
}

void PlayerPrefsManager::SetHighContrastBricks(bool on) {
  // Setting the value it already has neither writes nor notifies, so listeners hear only of real
  // changes.
  if (HighContrastBricks() == on) return;
  SetInt(keys::HighContrastBricks.name.data(), on ? 1 : 0);
  // Raised after the write, so a listener that asks HighContrastBricks gets the new value.
  onBrickPaletteChanged().Raise(on);
}

PlayerPrefsManager::Notifications& PlayerPrefsManager::Announced() {
  // The notifications belong to the runtime and are looked up at each call. GameRuntime provides
  // them before it settles rewards.
  Notifications* kept = Runtime::Required("PlayerPrefsManager").Find<Notifications>();
  if (!kept) Log::Fatal("PlayerPrefsManager used in a runtime without its notifications");
  return *kept;
}

}  // namespace zuno
