/*
 * Works out a player's age on a given day, turns it into a consent result, and holds the editable
 * birth date behind the age gate. The picker takes steps and typed digits, and its edits end in
 * Clamp, so value_ is a real calendar date after each of them. Today is fixed when the picker is
 * made; a new day needs a new picker.
 */
#include "game/services/AgeGate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace zuno {

namespace {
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
  // Only February changes its length, so this moves 29 February alone. Born 29 February 2012, a
  // player is still 12 on 28 February 2025 and turns 13 on 1 March.
  if (bDay > DaysIn(year, bMonth)) {
    bMonth += 1;
    bDay = 1;
  }
  if (month < bMonth || (month == bMonth && day < bDay)) --age;
  return age;
}

ConsentResult EvaluateAge(const BirthDate& birth, int todayYear, int todayMonth, int todayDay,
                          const ConsentSettings& settings) {
  if (AgeOn(birth, todayYear, todayMonth, todayDay) >= settings.ageOfConsent) return ConsentResult::OfAge;
  return settings.rejectMinors ? ConsentResult::Rejected : ConsentResult::UnderAge;
}

BirthDatePicker::BirthDatePicker(int todayYear, int todayMonth, int todayDay)
    : todayYear_(todayYear), todayMonth_(todayMonth), todayDay_(todayDay) {
  // Starts on no particular age: the player has to choose.
  value_ = {todayYear - 20, 1, 1};
}

void BirthDatePicker::Set(const BirthDate& date) {
  value_ = date;
  Clamp();
}

void BirthDatePicker::Clamp() {
  // Year and month come before the day, whose upper limit depends on both: 31 with month 4 becomes
  // 30.
  value_.year = std::clamp(value_.year, todayYear_ - 120, todayYear_);
  value_.month = std::clamp(value_.month, 1, 12);
  value_.day = std::clamp(value_.day, 1, DaysIn(value_.year, value_.month));
}

void BirthDatePicker::Step(Field field, int delta) {
  typed_.clear();
  switch (field) {
    case Field::Day: {
      const int n = DaysIn(value_.year, value_.month);
      // Counts from 0 and adds n after the first remainder, since % keeps the sign in C++. Day 1
      // stepped by -1 in a 31-day month gives -1, then 30, then day 31.
      value_.day = ((value_.day - 1 + delta) % n + n) % n + 1;
      break;
    }
    case Field::Month: value_.month = ((value_.month - 1 + delta) % 12 + 12) % 12 + 1; break;
    case Field::Year: value_.year += delta; break;
  }
  Clamp();
}

void BirthDatePicker::Type(int digit) {
  if (digit < 0 || digit > 9) return;
  typed_ += static_cast<char>('0' + digit);
  const size_t width = focus_ == Field::Year ? 4 : 2;
  const int v = std::stoi(typed_);
  switch (focus_) {
    case Field::Day: value_.day = std::max(1, v); break;
    case Field::Month: value_.month = std::max(1, v); break;
    case Field::Year:
      // The year waits for its fourth digit; a lone 1 would be clamped at once to 120 years ago.
      if (typed_.size() == width) value_.year = v;
      break;
  }
  if (typed_.size() >= width) {
    typed_.clear();
    // Day leads to month and month to year; the year is last and keeps the focus.
    if (focus_ != Field::Year) FocusNext(1);
  }
  Clamp();
}

void BirthDatePicker::Focus(Field field) {
  focus_ = field;
  typed_.clear();
}

void BirthDatePicker::FocusNext(int delta) {
  Focus(static_cast<Field>(((static_cast<int>(focus_) + delta) % 3 + 3) % 3));
}

bool BirthDatePicker::CanConfirm() const {
  // Compares year, then month, then day. Clamp limits only the year, so a later day of this year
  // can be picked and has to be refused here; today itself passes.
  if (value_.year != todayYear_) return value_.year < todayYear_;
  if (value_.month != todayMonth_) return value_.month < todayMonth_;
  return value_.day <= todayDay_;
}

std::string BirthDatePicker::Text(Field field) const {
  char text[16];
  switch (field) {
    case Field::Day: std::snprintf(text, sizeof text, "%02d", value_.day); break;
    case Field::Month: std::snprintf(text, sizeof text, "%02d", value_.month); break;
    case Field::Year:
      // A half-typed year is shown as typed, without padding, because value_ still holds the
      // previous one.
      if (focus_ == Field::Year && !typed_.empty()) return typed_;
      std::snprintf(text, sizeof text, "%04d", value_.year);
      break;
  }
  return text;
}

}  // namespace zuno
