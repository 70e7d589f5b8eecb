/*
 * Works out ages from calendar dates, judges them against the consent settings and runs the
 * three-field date picker behind the age gate. The picker takes steps or typed digits into one
 * value, and after each change FitDay pulls the day back into the month. Only a whole date reaches
 * CheckBirthDate, and a confirmed one is then meant for EvaluateAge. Today's date is passed in
 * throughout, so nothing here reads a clock.
 */
#include "game/services/AgeGate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace zuno {

namespace {
// The month has to be 1 to 12, since chrono leaves the last day of an invalid month unspecified.
// DaysIn(2023, 2) is 28 and DaysIn(2024, 2) is 29.
int DaysIn(int year, int month) {
  using namespace std::chrono;
  return static_cast<int>(
      static_cast<unsigned>((std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / last).day()));
}
}  // namespace

int AgeOn(const BirthDate& birth, int year, int month, int day) {
  int age = year - birth.year;
  // The birthday of this year, moved to 1 March when it does not exist (29 February).
  int bMonth = birth.month, bDay = birth.day;
  // For a real date this holds only for 29 February in a common year, so the month never passes
  // 12. Born 29 February 2004, a player is 18 on 28 February 2023 and 19 on 1 March.
  if (bDay > DaysIn(year, bMonth)) {
    bMonth += 1;
    bDay = 1;
  }
  if (month < bMonth || (month == bMonth && day < bDay)) --age;
  return age;
}

ConsentResult EvaluateAge(const BirthDate& birth, int todayYear, int todayMonth, int todayDay,
                          const ConsentSettings& settings) {
  // The birthday itself is enough: with an age of consent of 13, someone born on 15 June 2010 is
  // of age from 15 June 2023.
  if (AgeOn(birth, todayYear, todayMonth, todayDay) >= settings.ageOfConsent) return ConsentResult::OfAge;
  return settings.rejectMinors ? ConsentResult::Rejected : ConsentResult::UnderAge;
}

BirthDateCheck CheckBirthDate(const BirthDate& birth, int todayYear, int todayMonth, int todayDay) {
  // Packs a date into one number that sorts by year, then month, then day: 5 March 2024 becomes
  // 20240305.
  const auto key = [](int y, int m, int d) { return (static_cast<int64_t>(y) * 100 + m) * 100 + d; };
  if (key(birth.year, birth.month, birth.day) > key(todayYear, todayMonth, todayDay)) return BirthDateCheck::AfterToday;
  // By the year, as the year picker steps.
  if (birth.year < todayYear - kOldestAge) return BirthDateCheck::TooLongAgo;
  return BirthDateCheck::Taken;
}

const char* RefusalReason(BirthDateCheck check) {
  switch (check) {
    case BirthDateCheck::AfterToday: return "is after today";
    case BirthDateCheck::TooLongAgo: return "is more than 120 years ago";
    case BirthDateCheck::Taken: break;
  }
  return "";
}

BirthDatePicker::BirthDatePicker(int todayYear, int todayMonth, int todayDay)
    : todayYear_(todayYear), todayMonth_(todayMonth), todayDay_(todayDay) {}

void BirthDatePicker::Set(const BirthDate& date) {
  value_ = date;
  // The month is clamped before FitDay, which needs a valid one to find the month's length. The
  // year is kept as given and left for Check to judge.
  value_.month = std::clamp(value_.month, 1, 12);
  entered_[0] = entered_[1] = entered_[2] = true;
  typed_.clear();
  FitDay();
}

void BirthDatePicker::FitDay() {
  if (!entered_[0]) return;
  // Until the month and year are known, the day may be as long as any month's.
  const int month = entered_[1] ? value_.month : 1;
  // January and the leap year 2000 stand in for missing fields, so 31 stays possible without a
  // month and 29 February without a year. Entering 2023 then turns that 29 into 28.
  const int year = entered_[2] ? value_.year : 2000;
  value_.day = std::clamp(value_.day, 1, DaysIn(year, month));
}

void BirthDatePicker::Step(Field field, int delta) {
  typed_.clear();
  const int i = static_cast<int>(field);
  if (!entered_[i]) {
    // A first step enters a starting value, which suggests no age of its own.
    entered_[i] = true;
    switch (field) {
      case Field::Day: value_.day = 1; break;
      case Field::Month: value_.month = 1; break;
      case Field::Year: value_.year = todayYear_; break;
    }
    FitDay();
    return;
  }
  switch (field) {
    case Field::Day: {
      const int n = DaysIn(entered_[2] ? value_.year : 2000, entered_[1] ? value_.month : 1);
      // Wraps both ways; the second remainder is there because C++ gives a negative one for
      // negative operands. With 31 days, day 31 plus 1 gives 1, and day 1 minus 1 gives 31.
      value_.day = ((value_.day - 1 + delta) % n + n) % n + 1;
      break;
    }
    case Field::Month: value_.month = ((value_.month - 1 + delta) % 12 + 12) % 12 + 1; break;
    case Field::Year:
      // Steps stay within the years the rule takes.
      value_.year = std::clamp(value_.year + delta, todayYear_ - kOldestAge, todayYear_);
      break;
  }
  FitDay();
}

void BirthDatePicker::Type(int digit) {
  if (digit < 0 || digit > 9) return;
  typed_ += static_cast<char>('0' + digit);
  const size_t width = focus_ == Field::Year ? 4 : 2;
  // The buffer holds one to four digits here, so the conversion can neither fail nor overflow.
  const int v = std::stoi(typed_);
  switch (focus_) {
    case Field::Day:
      // A day counts from its first digit: 3 then 1 gives day 3, then 31. A leading 0 reads as 1
      // until the second digit arrives.
      value_.day = std::max(1, v);
      entered_[0] = true;
      break;
    case Field::Month:
      value_.month = std::clamp(v, 1, 12);
      entered_[1] = true;
      break;
    case Field::Year:
      // A partial year is not stored, so typing 19 leaves the earlier year in place until four
      // digits are there.
      if (typed_.size() == width) {
        value_.year = v;
        entered_[2] = true;
      }
      break;
  }
  if (typed_.size() >= width) {
    typed_.clear();
    if (focus_ != Field::Year) FocusNext(1);
  }
  FitDay();
}

void BirthDatePicker::Focus(Field field) {
  focus_ = field;
  typed_.clear();
}

void BirthDatePicker::FocusNext(int delta) {
  Focus(static_cast<Field>(((static_cast<int>(focus_) + delta) % 3 + 3) % 3));
}

BirthDateCheck BirthDatePicker::Check() const {
  // An incomplete date gives no reason for refusal to show, which is why CanConfirm has to test
  // HasWholeDate itself.
  if (!HasWholeDate()) return BirthDateCheck::Taken;
  return CheckBirthDate(value_, todayYear_, todayMonth_, todayDay_);
}

bool BirthDatePicker::CanConfirm() const { return HasWholeDate() && Check() == BirthDateCheck::Taken; }

std::string BirthDatePicker::Text(Field field) const {
  // Only the year needs its raw digits shown, as a day or month has already been stored after each
  // digit.
  if (focus_ == field && !typed_.empty() && field == Field::Year) return typed_;
  if (!IsEntered(field)) return field == Field::Year ? "----" : "--";
  char text[16];
  switch (field) {
    case Field::Day: std::snprintf(text, sizeof text, "%02d", value_.day); break;
    case Field::Month: std::snprintf(text, sizeof text, "%02d", value_.month); break;
    case Field::Year: std::snprintf(text, sizeof text, "%04d", value_.year); break;
  }
  return text;
}

}  // namespace zuno
