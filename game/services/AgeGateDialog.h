#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "game/save/StoredKeys.h"
#include "game/services/AgeGate.h"
#include "game/services/CalendarTime.h"
#include "game/services/Consent.h"

namespace zuno {

// Our consent dialog: an age gate with day, month and year pickers (or, configured so, a plain
// terms panel), and the rejection panel whose only action quits. It keeps the under-age answer
// in the preference store, so later starts report the answer given once. The dialog's panels
// are drawn by the game's consent view from the state here.
class AgeGateDialog final : public ConsentDialog {
 public:
  static constexpr const char* UnderAgeKey = keys::UnderAge.name.data();

  enum class Panel { Hidden, AgeGate, Terms, Rejected };
  struct Texts {
    std::string dateOfBirth, accept, terms, privacy, rejectTitle, rejectDescription, rejectAccept;
    std::string dateAfterToday, dateTooLongAgo;  // why a whole date is not taken
  };
  using Today = std::function<CalendarTime()>;

  explicit AgeGateDialog(ConsentSettings settings = {}, Today today = LocalCalendarTime);

  void Show() override;
  void SetTextSet(TextSet texts) override { textSet_ = texts; }
  bool IsUnderAge() const override;

  // The COPPA_* texts of one language file; missing ones stay empty.
  static Texts LoadTexts(const std::filesystem::path& languageFile);
  void SetTexts(TextSet set, Texts texts);
  const Texts& texts() const;
  TextSet textSet() const { return textSet_; }

  Panel panel() const { return panel_; }
  BirthDatePicker& picker() { return picker_; }
  const ConsentSettings& settings() const { return settings_; }

  // The age gate's accept button: a date after today is not accepted.
  void Confirm();
  // The terms panel's accept button.
  void AcceptTerms();
  // The rejection panel's only button.
  void QuitFromRejection();

 private:
  void Complete(Result result);

  ConsentSettings settings_;
  Today today_;
  BirthDatePicker picker_;
  Panel panel_ = Panel::Hidden;
  TextSet textSet_ = TextSet::English;
  Texts english_, spanish_;
  bool rejectedNow_ = false;
};

}  // namespace zuno
