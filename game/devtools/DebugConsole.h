#pragma once
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "game/core/Instances.h"
#include "game/devtools/DebugCommand.h"

struct ImFont;

namespace zuno {

// The developer's text console over the game: the back-quote key shows or hides it; Return
// runs the typed line. A line runs every command whose id occurs anywhere in it, in list order.
// One console lives for the whole program.
class DebugConsole : public Component, public GuardedInstance<DebugConsole> {
 public:
  static constexpr const char* kExpectingSingleArgument = "Expecting a single argument";
  static constexpr const char* kNotANumber = "The argument is not a whole number: ";
  static constexpr const char* kUnknownCommand = "No command in this line (help lists them): ";
  // Measures of the drawing are for a screen 1080 pixels wide and scale with ours.
  static constexpr float kReferenceWidth = 1080.f;

  float textSize = 80.f;
  bool showHelp = false;
  bool showConsole = false;
  bool setFocus = false;
  std::string input;
  // Why the last line ran nothing, shown under the input row (and logged); empty when it ran.
  std::string reply;
  std::vector<std::shared_ptr<DebugCommandBase>> commandList;
  ImFont* largeFont = nullptr;
  glm::vec2 scroll{0.f, 0.f};

  static inline std::shared_ptr<DebugCommand<>> HELP;
  static inline std::shared_ptr<DebugCommand<int>> SET_STARS;
  static inline std::shared_ptr<DebugCommand<>> ROBIN_HOOD;
  static inline std::shared_ptr<DebugCommand<>> CLEAN_SAVE;
  static inline std::shared_ptr<DebugCommand<>> UNLOCK_ALL_SKINS;
  static inline std::shared_ptr<DebugCommand<int>> UNLOCK_SKIN;
  static inline std::shared_ptr<DebugCommand<>> LOCK_ALL_SKINS;
  static inline std::shared_ptr<DebugCommand<int>> LOCK_SKIN;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void ToggleDebug();
  void OnReturn();
  void HandleInput();
  void SetCommandList();
  // One interface pass (Dear ImGui): the help list and the input row while shown.
  void OnGUI();
  // Runs a line as if typed and entered, whether the console shows or not (start-up commands).
  void Execute(const std::string& line);
  // The lines of the help list: "{format} - {description}".
  std::vector<std::string> HelpLines() const;

 private:
  float Scale() const;
  void Refuse(std::string why);
  int layer_ = 0;
  bool refocus_ = false;
};

}  // namespace zuno
