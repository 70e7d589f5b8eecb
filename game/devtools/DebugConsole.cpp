/*
 * Finds the commands whose ids occur in a line of text and runs them on the stars, the skins and
 * the save. Awake builds the command list, and Start hangs OnGUI on the developer panel as a
 * layer; without a panel nothing is drawn, but Execute still works. Typed and start-up lines both
 * reach HandleInput through the input member, which is cleared afterwards. HandleInput leaves a
 * refusal in reply, and OnGUI draws it until the next line is handled.
 */
#include "game/devtools/DebugConsole.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <charconv>
#include <optional>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/devpanel/DevPanel.h"
#include "engine/storage/PreferenceStore.h"
#include "game/core/GameConstants.h"
#include "game/mascot/SkinStoreHandler.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/GUI_Handler.h"

namespace zuno {
namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  // A line of nothing but blanks comes back empty, which HandleInput takes as nothing to do.
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Split at single blanks: two blanks in a row make an empty word.
std::vector<std::string> Words(const std::string& s) {
  // "set_stars  5" with two blanks gives "set_stars", "" and "5". That is three words, so
  // HandleInput does not read 5 as the argument.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t blank = s.find(' ', start);
    out.push_back(s.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return out;
}

std::optional<int> ParseDecimal(const std::string& word) {
  const char* begin = word.data();
  const char* end = begin + word.size();
  // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
  if (begin != end && *begin == '+') ++begin;
  int value = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole word must be used up: "12a" stops at the a and fails, as do a lone "+" and a number
  // too large for int.
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

// The stock holds no debt: a value below 0 is not one the store keeps.
std::string RefuseStarStock(int value) {
  return value < 0 ? "set_stars " + std::to_string(value) + ": the star stock is 0 or more" : std::string();
}

std::string RefuseSkinIndex(int index) {
  return index < 0 || index >= GameConstants::SkinCount
             ? "No skin " + std::to_string(index) + ": skins are 0 to " + std::to_string(GameConstants::SkinCount - 1)
             : std::string();
}

void RefreshStarLabels() {
  // A line can run while no interface exists; the stock is then changed without a label to update.
  if (GUI_Handler::Instance) GUI_Handler::Instance->UpdateStarStockLabels();
}

}  // namespace

void DebugConsole::Awake() {
  // A console that the guard turns away builds no commands, because SetCommandList would replace
  // the static handles that all consoles share.
  if (!RegisterGuarded(this, gameObject(), true)) return;
  SetCommandList();
}

void DebugConsole::Start() {
  // A duplicate adds no layer, so its layer_ stays 0 and OnDestroy has nothing to remove for it.
  if (Instance != this) return;
  if (DevPanel* panel = DevPanel::Current()) {
    largeFont = panel->Font(80.f * Scale());
    layer_ = panel->AddLayer([this] { OnGUI(); });
  }
}

void DebugConsole::OnDestroy() {
  // The layer's callback holds this object's address, so it must leave the panel before the
  // console is gone. The panel itself may already have ended.
  if (layer_ && DevPanel::Current()) DevPanel::Current()->RemoveLayer(layer_);
  layer_ = 0;
  UnregisterInstance(this);
}

void DebugConsole::Update() {
  if (Input::GetKeyUp(SDLK_BACKQUOTE)) ToggleDebug();
}

void DebugConsole::ToggleDebug() {
  showConsole = !showConsole;
  // Opening asks for the keyboard focus at the next drawing; closing withdraws a request not yet
  // served.
  setFocus = showConsole;
}

void DebugConsole::OnReturn() {
  if (!showConsole) return;
  HandleInput();
  input.clear();
}

void DebugConsole::Execute(const std::string& line) {
  // This replaces whatever was being typed, and the text is not put back afterwards.
  input = line;
  HandleInput();
  input.clear();
}

void DebugConsole::SetCommandList() {
  SET_STARS = std::make_shared<DebugCommand<int>>(
      "set_stars", "Sets player stars quantity.", "set_stars <value>",
      [](int value) {
        PlayerPrefsManager::SetPlayerStarStock(value);
        RefreshStarLabels();
      },
      RefuseStarStock);
  HELP = std::make_shared<DebugCommand<>>("help", "Toggles the list of available commands on and off.", "help",
                                          [this] { showHelp = !showHelp; });
  CLEAN_SAVE = std::make_shared<DebugCommand<>>("clean_save", "Deletes the current save.", "clean_save", [] {
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
  });
  ROBIN_HOOD = std::make_shared<DebugCommand<>>("robin_hood", "Gives 100 stars to player.", "robin_hood", [] {
    PlayerPrefsManager::IncreasePlayerStarStock(100);
    RefreshStarLabels();
  });
  LOCK_SKIN = std::make_shared<DebugCommand<int>>(
      "lock_skin", "Locks skin by index", "lock_skin <index>", [](int index) { LockSkinFromTools(index); },
      RefuseSkinIndex);
  UNLOCK_SKIN = std::make_shared<DebugCommand<int>>(
      "unlock_skin", "Unlocks skin by index", "unlock_skin <index>", [](int index) { UnlockSkinFromTools(index); },
      RefuseSkinIndex);
  LOCK_ALL_SKINS = std::make_shared<DebugCommand<>>("lock_all_skins", "Locks all skins", "lock_all_skins", [] {
    // The store does the locking when there is one; otherwise the skins are locked one by one.
    // That loop starts at 1, so it leaves skin 0 alone, as unlocking all does.
    if (SkinStoreHandler* store = SkinStoreHandler::Instance)
      store->LockAllSkins();
    else
      for (int i = 1; i < GameConstants::SkinCount; ++i) LockSkinFromTools(i);
  });
  UNLOCK_ALL_SKINS = std::make_shared<DebugCommand<>>("unlock_all_skins", "Unlocks all skins", "unlock_all_skins", [] {
    for (int i = 1; i < GameConstants::SkinCount; ++i) UnlockSkinFromTools(i);
  });
  // Each lock command must stand before its unlock command. "unlock_skin 3" also contains
  // "lock_skin", so both run in list order: skin 3 is locked, then unlocked. The other way round
  // it would end locked. The same holds for "unlock_all_skins" and "lock_all_skins".
  commandList = {SET_STARS, HELP, CLEAN_SAVE, ROBIN_HOOD, LOCK_SKIN, UNLOCK_SKIN, LOCK_ALL_SKINS, UNLOCK_ALL_SKINS};
}

std::vector<std::string> DebugConsole::HelpLines() const {
  std::vector<std::string> lines;
  for (const auto& c : commandList) lines.push_back(c->commandFormat + " - " + c->commandDescription);
  return lines;
}

void DebugConsole::Refuse(std::string why) {
  reply = std::move(why);
  Log::Error("Console: " + reply);
}

void DebugConsole::HandleInput() {
  // Cleared before the empty check, so that Return on an empty line also removes an old refusal.
  reply.clear();
  const std::string line = Trim(input);
  if (line.empty()) return;
  const std::vector<std::string> words = Words(line);
  std::vector<DebugCommandBase*> matched;
  for (const auto& c : commandList)
    if (line.find(c->commandId) != std::string::npos) matched.push_back(c.get());
  if (matched.empty()) {
    Refuse(kUnknownCommand + line);
    return;
  }
  // An argument that is not a whole number, or one a command refuses, runs nothing at all, not
  // even the commands that take none.
  std::optional<int> argument;
  // Exactly two words mean a command and its argument. Every match is asked before one runs, so a
  // refusal by the second cannot come after the first has acted. In "help x" the x is ignored,
  // since help takes no argument.
  if (words.size() == 2) {
    argument = ParseDecimal(words[1]);
    for (const DebugCommandBase* c : matched) {
      if (!c->TakesArgument()) continue;
      if (!argument) {
        Refuse(kNotANumber + words[1]);
        return;
      }
      // The cast, like the one at Invoke below, relies on every command that takes an argument
      // being a DebugCommand<int>. A command with another argument type needs its own branch in
      // both places.
      if (std::string why = static_cast<const DebugCommand<int>*>(c)->Refuses(*argument); !why.empty()) {
        Refuse(std::move(why));
        return;
      }
    }
  }
  for (DebugCommandBase* c : matched) {
    if (!c->TakesArgument()) {
      static_cast<DebugCommand<>*>(c)->Invoke();
    } else if (words.size() == 2) {
      // The argument holds a value here: with two words, the loop above has returned if a command
      // needed a number and none was read.
      static_cast<DebugCommand<int>*>(c)->Invoke(*argument);
    } else {
      // Reached with one word or more than two, as in "set_stars" alone. The loop goes on, so
      // other matches still run; if several refuse, reply keeps the last and the log has each.
      Refuse(std::string(kExpectingSingleArgument) + ": " + c->commandFormat);
    }
  }
}

// On a screen 540 pixels wide this is 0.5, so the input row of 80 + 10 units is 45 pixels high.
float DebugConsole::Scale() const { return static_cast<float>(Screen::width()) / kReferenceWidth; }

void DebugConsole::OnGUI() {
  if (!showConsole) return;
  const ImGuiIO& io = ImGui::GetIO();
  const DevPanel* panel = DevPanel::Current();
  // Return may arrive through ImGui's key map or through the panel's own key record. The false
  // turns off key repeat, so holding the key does not count again.
  const bool enter = ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Enter], false) ||
                     ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_KeyPadEnter], false) ||
                     (panel && (panel->KeyWentDown(SDLK_RETURN) || panel->KeyWentDown(SDLK_KP_ENTER)));
  if (enter) {
    // Handled before anything is drawn, so help switched on by the line, or a refusal of it, shows
    // in this same pass.
    OnReturn();
    // The field keeps its own copy while it is being edited: let go of it, so it shows the
    // cleared line, and take the focus back for the next command.
    ImGui::ClearActiveID();
    refocus_ = true;
  }
  const float s = Scale();
  const float width = static_cast<float>(Screen::width());
  const ImVec4 white{1.f, 1.f, 1.f, 1.f}, green{0.f, 0.6f, 0.f, 1.f};
  // The five colours and three style variables pushed here are popped by count at the end. A push
  // added here needs its count raised there, or the style leaks into other layers.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, white);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, white);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, white);
  ImGui::PushStyleColor(ImGuiCol_Text, green);
  ImGui::PushStyleColor(ImGuiCol_Border, green);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.f, 0.f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.f, 0.f));
  if (largeFont) ImGui::PushFont(largeFont);
  constexpr ImGuiWindowFlags kBox = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
  float y = 0.f;
  if (showHelp) {
    ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(ImVec2(width, 100.f * s));
    ImGui::Begin("##consoleHelp", nullptr, kBox);
    ImGui::SetCursorPos(ImVec2(0.f, 5.f * s));
    // The content height is set by hand, one text row per command: 8 rows of 80 units make 640 in
    // a view of 90, so the list scrolls.
    ImGui::SetNextWindowContentSize(ImVec2(width - 30.f * s, textSize * s * static_cast<float>(commandList.size())));
    ImGui::BeginChild("##helpScroll", ImVec2(width, 90.f * s), false, ImGuiWindowFlags_HorizontalScrollbar);
    const std::vector<std::string> lines = HelpLines();
    for (size_t i = 0; i < lines.size(); ++i) {
      ImGui::SetCursorPos(ImVec2(5.f * s, textSize * s * static_cast<float>(i)));
      ImGui::TextUnformatted(lines[i].c_str());
    }
    scroll = {ImGui::GetScrollX(), ImGui::GetScrollY()};
    ImGui::EndChild();
    ImGui::End();
    // The input row moves down by the height of the help box while that is shown.
    y = 100.f * s;
  }
  ImGui::SetNextWindowPos(ImVec2(0.f, y));
  ImGui::SetNextWindowSize(ImVec2(width, (textSize + 10.f) * s));
  ImGui::Begin("##consoleInput", nullptr, kBox);
  ImGui::SetCursorPos(ImVec2(10.f * s, 5.f * s));
  ImGui::SetNextItemWidth(width - textSize * s);
  if (setFocus || refocus_) {
    // This gives the focus to the next widget, so it must stay ahead of InputText.
    ImGui::SetKeyboardFocusHere();
    setFocus = refocus_ = false;
  }
  char buffer[512];
  // InputText edits a plain character buffer: at most 511 characters of the line go in, leaving
  // room for the closing zero.
  const size_t n = std::min(input.size(), sizeof(buffer) - 1);
  input.copy(buffer, n);
  buffer[n] = '\0';
  if (ImGui::InputText("##console", buffer, sizeof(buffer))) input = buffer;
  ImGui::End();
  if (!reply.empty()) {
    // Why the last line ran nothing, under the input row.
    ImGui::SetNextWindowPos(ImVec2(0.f, y + (textSize + 10.f) * s));
    ImGui::SetNextWindowSize(ImVec2(width, (textSize * 0.6f + 10.f) * s));
    ImGui::Begin("##consoleReply", nullptr, kBox);
    ImGui::SetCursorPos(ImVec2(10.f * s, 5.f * s));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4{0.75f, 0.f, 0.f, 1.f});
    // The scale belongs to the current window and shrinks the text to 48 units at the default
    // size, which fits the box height of 58.
    ImGui::SetWindowFontScale(0.6f);
    ImGui::TextUnformatted(reply.c_str());
    ImGui::SetWindowFontScale(1.f);
    ImGui::PopStyleColor();
    ImGui::End();
  }
  if (largeFont) ImGui::PopFont();
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(5);
}

}  // namespace zuno
