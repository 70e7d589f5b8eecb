#pragma once
#include <string>

namespace zuno {

struct BirthDate {
  int year = 2000, month = 1, day = 1;
  bool operator==(const BirthDate&) const = default;
};

// Whole years from the birth date to the given day (a birthday counts on its day; 29 February
// birthdays count on 1 March in other years).
int AgeOn(const BirthDate& birth, int year, int month, int day);

// The consent dialog's results, as the start-up reads them.
enum class ConsentResult { OfAge = 0, UnderAge = 1, Rejected = 2 };

struct ConsentSettings {
  bool showAgeGate = true;    // false: the plain terms panel instead of the birth date
  bool rejectMinors = false;  // true: an under-age answer ends in the rejection panel
  int ageOfConsent = 13;
};

ConsentResult EvaluateAge(const BirthDate& birth, int todayYear, int todayMonth, int todayDay,
                          const ConsentSettings& settings);

// The one rule for a birth date, wherever it is entered (the age gate's pickers, the command
// line): a date after today is refused, and so is a year more than kOldestAge years ago.
inline constexpr int kOldestAge = 120;
enum class BirthDateCheck { Taken, AfterToday, TooLongAgo };
BirthDateCheck CheckBirthDate(const BirthDate& birth, int todayYear, int todayMonth, int todayDay);
// Why a date is refused, in words that follow "the date": "is after today".
const char* RefusalReason(BirthDateCheck check);

// The day, month and year pickers of a neutral age gate: no field holds a value until the player
// enters one, so the gate suggests no age, and a date is confirmed only once it is whole and
// taken by the rule above. Each field steps up and down (arrows, the buttons, the wheel; a first
// step gives 1, 1 and this year) and takes typed digits; the day always fits the month; a year
// typed outside the rule is kept as typed, so that the gate can say why it is refused.
class BirthDatePicker {
 public:
  enum class Field { Day = 0, Month = 1, Year = 2 };

  BirthDatePicker(int todayYear, int todayMonth, int todayDay);

  void Step(Field field, int delta);
  // A digit typed into the focused field: two digits make a day or month, four a year.
  void Type(int digit);
  void Focus(Field field);
  void FocusNext(int delta);  // left/right or tab
  Field focused() const { return focus_; }

  // The date entered so far; meaningful once HasWholeDate().
  const BirthDate& value() const { return value_; }
  bool IsEntered(Field field) const { return entered_[static_cast<int>(field)]; }
  bool HasWholeDate() const { return entered_[0] && entered_[1] && entered_[2]; }
  // Enters a whole date at once (the day fitted to the month).
  void Set(const BirthDate& date);
  // A whole date that the rule takes.
  bool CanConfirm() const;
  // The rule's answer for the whole date; Taken while the date is not whole.
  BirthDateCheck Check() const;
  // "--" (or "----") for a field not entered yet.
  std::string Text(Field field) const;

 private:
  void FitDay();
  int todayYear_, todayMonth_, todayDay_;
  BirthDate value_{0, 0, 0};
  bool entered_[3] = {false, false, false};
  Field focus_ = Field::Day;
  std::string typed_;
};

}  // namespace zuno
