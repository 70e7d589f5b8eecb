/*
 * Runs the consent dialog as a small state machine: Show opens the age gate or the terms panel,
 * and the player's answer is stored and then raised through completed. A rejection is the
 * exception, kept only in memory and leaving its own panel open. The panel methods ignore calls
 * made while another panel is up, so a stray button press changes nothing. The texts for the
 * panels are loaded separately, one set per language.
 */
#include "game/services/AgeGateDialog.h"

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/platform/BoundedRead.h"
#include "engine/storage/PreferenceStore.h"
#include "game/localization/LocalizationManager.h"

namespace zuno {

namespace {
BirthDatePicker PickerFor(const CalendarTime& t) { return BirthDatePicker(t.year, t.month, t.day); }
}  // namespace

// The picker is built from the member today_, as the parameter has been moved from by then. This
// relies on today_ being declared before picker_.
AgeGateDialog::AgeGateDialog(ConsentSettings settings, Today today)
    : settings_(settings), today_(std::move(today)), picker_(PickerFor(today_())) {}

void AgeGateDialog::Show() {
  // A new picker drops any earlier entry and takes today's date afresh, in case the day has
  // changed since construction.
  picker_ = PickerFor(today_());
  rejectedNow_ = false;
  panel_ = settings_.showAgeGate ? Panel::AgeGate : Panel::Terms;
}

// With no stored answer this is false, so it cannot tell an adult from a player who has not been
// asked.
bool AgeGateDialog::IsUnderAge() const { return rejectedNow_ || PlayerPrefs::GetInt(UnderAgeKey, 0) == 1; }

void AgeGateDialog::Confirm() {
  if (panel_ != Panel::AgeGate || !picker_.CanConfirm()) return;
  // The age is taken on the day of confirming, while the picker's own check uses the day on which
  // Show built it.
  const CalendarTime t = today_();
  const ConsentResult r = EvaluateAge(picker_.value(), t.year, t.month, t.day, settings_);
  if (r == ConsentResult::Rejected) {
    // Nothing is kept: the next start asks again.
    rejectedNow_ = true;
    // Does not go through Complete, which would hide the panel that QuitFromRejection needs. The
    // panel is set before the event, so listeners already see it.
    panel_ = Panel::Rejected;
    completed.Raise(Result::Rejected);
    return;
  }
  // Stored before completed is raised, so a listener that calls IsUnderAge gets the new answer.
  PlayerPrefs::SetInt(UnderAgeKey, r == ConsentResult::UnderAge ? 1 : 0);
  Complete(r == ConsentResult::UnderAge ? Result::UnderAge : Result::OfAge);
}

void AgeGateDialog::AcceptTerms() {
  if (panel_ != Panel::Terms) return;
  // Overwrites an under-age answer stored earlier, as this panel asks for no date.
  PlayerPrefs::SetInt(UnderAgeKey, 0);
  Complete(Result::OfAge);
}

void AgeGateDialog::Complete(Result result) {
  // Hidden before the event, so a listener that calls Show again keeps its newly opened panel.
  panel_ = Panel::Hidden;
  completed.Raise(result);
}

void AgeGateDialog::QuitFromRejection() {
  if (panel_ == Panel::Rejected) Application::Quit();
}

AgeGateDialog::Texts AgeGateDialog::LoadTexts(const std::filesystem::path& languageFile) {
  Texts t;
  std::string why;
  const auto text = ReadWholeFile(languageFile, LocalizationManager::kMaxLanguageFileBytes, &why);
  // The file is a language file, whose fault the language tables report when they read it: here
  // it is only noted, so that a damaged file is said once.
  if (!text) {
    Log::Info("The consent texts are left empty: " + why);
    return t;
  }
  // With exceptions turned off, malformed text yields a discarded value, which the is_object test
  // below rejects.
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object() || !json.contains("items") || !json["items"].is_array()) {
    Log::Info("The consent texts are left empty: " + languageFile.string() + " holds no language table");
    return t;
  }
  const std::pair<const char*, std::string Texts::*> keys[] = {{"COPPA_DOB", &Texts::dateOfBirth},
                                                               {"COPPA_ACCEPT", &Texts::accept},
                                                               {"COPPA_TERMS", &Texts::terms},
                                                               {"COPPA_PRIVACY", &Texts::privacy},
                                                               {"COPPA_REJECT_TITLE", &Texts::rejectTitle},
                                                               {"COPPA_REJECT_DESC", &Texts::rejectDescription},
                                                               {"COPPA_REJECT_ACCEPT", &Texts::rejectAccept},
                                                               {"COPPA_DATE_AFTER_TODAY", &Texts::dateAfterToday},
                                                               {"COPPA_DATE_TOO_LONG_AGO", &Texts::dateTooLongAgo}};
  for (const auto& item : json["items"]) {
    // Presence is tested before access, because operator[] on a const json object is undefined for
    // a missing key. An unsuitable entry is skipped without losing the rest.
    if (!item.is_object() || !item.contains("key") || !item.contains("value") || !item["key"].is_string() ||
        !item["value"].is_string())
      continue;
    for (const auto& [key, field] : keys)
      if (item["key"] == key) t.*field = item["value"].get<std::string>();
  }
  return t;
}

void AgeGateDialog::SetTexts(TextSet set, Texts texts) {
  (set == TextSet::Spanish ? spanish_ : english_) = std::move(texts);
}

// The reference follows the set chosen at the time of the call, so fetch it again after
// SetTextSet.
const AgeGateDialog::Texts& AgeGateDialog::texts() const { return textSet_ == TextSet::Spanish ? spanish_ : english_; }

}  // namespace zuno
