/*
 * Fills the pause view when the game pauses and carries out its quit. Both paths branch on the
 * game state: a challenge pause blanks the labels and sends the quit to ChallengeHandler, while an
 * endless pause shows checkpoint and continue and its quit ends the run. In any other state
 * neither does anything.
 */
#include "game/screens/PauseHandler.h"

#include "engine/ui/UILabel.h"
#include "game/board/GameHandler.h"
#include "game/localization/LocalizationManager.h"
#include "game/save/PlayerPrefsManager.h"
#include "game/screens/ChallengeHandler.h"
#include "game/screens/ScreenText.h"

namespace zuno {
namespace {

// Gives an empty string without a localization manager, so callers can set labels unchecked.
std::string Text(const char* key) {
  return LocalizationManager::Instance ? LocalizationManager::Instance->GetText(key) : std::string();
}

}  // namespace

void PauseHandler::Awake() { RegisterInstance(this); }

void PauseHandler::OnDestroy() { UnregisterInstance(this); }

void PauseHandler::Start() {
  // OnPaused reads both words again, so these values last only until the first endless pause.
  negative = Text(LocalizationManager::UNIVERSAL_NO);
  affirmative = Text(LocalizationManager::UNIVERSAL_YES);
}

void PauseHandler::OnPaused() {
  const State state = GameHandler::CurrentState();
  if (IsChallengePause(state)) {
    // Cleared because the labels may still hold the text of an earlier endless pause.
    if (lbl_checkpoint) lbl_checkpoint->SetText("");
    if (lbl_continue) lbl_continue->SetText("");
    return;
  }
  if (!IsEndlessPause(state)) return;
  // Read each time, so that the words follow a language change like the rest of the view.
  negative = Text(LocalizationManager::UNIVERSAL_NO);
  affirmative = Text(LocalizationManager::UNIVERSAL_YES);
  const int checkpoint = PlayerPrefsManager::GetCheckpointLevel();
  // Zero or less means no checkpoint; a checkpoint of 30 puts "30" in place of "{0}".
  checkpointLabel = checkpoint <= 0 ? Text(LocalizationManager::PAUSE_CHECKPOINT_UNAVAILABLE)
                                    : FormatText(Text(LocalizationManager::PAUSE_CHECKPOINT), checkpoint);
  if (lbl_checkpoint) lbl_checkpoint->SetText(checkpointLabel);
  if (lbl_continue)
    lbl_continue->SetText(FormatText(Text(LocalizationManager::PAUSE_CONTINUE),
                                     PlayerPrefsManager::IsContinueAvailable() ? affirmative : negative));
}

void PauseHandler::GUI_OnPauseQuit() {
  GameHandler* gh = GameHandler::Required();
  if (!gh) return;
  if (IsChallengePause(gh->GetCurrentState())) {
    if (ChallengeHandler* challenge = ChallengeHandler::Required()) challenge->OnPauseQuit();
    return;
  }
  if (!IsEndlessPause(gh->GetCurrentState())) return;
  // Without a continue left the run ends at once: results, cleared board, continue restored.
  PlayerPrefsManager::OnContinueUsed();
  gh->SetCurrentState(State::GAMEOVER);
}

}  // namespace zuno
