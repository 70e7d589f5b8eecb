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

// The day, month and year pickers of the age gate. Each field steps up and down (arrows, the
// buttons, the wheel) and takes typed digits; the day always fits the month, the year stays
// between 120 years ago and this year, and a date after today cannot be confirmed.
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

  const BirthDate& value() const { return value_; }
  void Set(const BirthDate& date);
  bool CanConfirm() const;  // not in the future
  std::string Text(Field field) const;

 private:
  void Clamp();
  int todayYear_, todayMonth_, todayDay_;
  BirthDate value_;
  Field focus_ = Field::Day;
  std::string typed_;
};

}  // namespace zuno
