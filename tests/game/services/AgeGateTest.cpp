/*
 * Pins the date rules of the age gate with fixed dates passed in as today, so no result depends on
 * the day the tests run. The free functions are checked through tables: a birth date gives an age,
 * then a consent result, and separately a verdict on whether the date can be taken at all. The
 * picker tests drive one BirthDatePicker through a chain of calls, so each expectation rests on
 * the state the earlier steps left. Steps, typed digits and Set all change the same value, and
 * CanConfirm follows the same verdict as the table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/services/AgeGate.h"

namespace zuno::test {
namespace {

TEST(AgeGate, AgesAndResultsAroundTheThirteenthBirthday) {
  struct Case {
    BirthDate birth;
    int y, m, d;  // today
    int age;
    // The same birth date is evaluated under two sets of options. They differ for a player under
    // 13 alone: UnderAge with the defaults, Rejected with the set passed below.
    ConsentResult result, resultRejecting;
  };
  using R = ConsentResult;
  const std::vector<Case> cases = {
      {{2013, 12, 24}, 2026, 12, 24, 13, R::OfAge, R::OfAge},        // the birthday itself
      {{2013, 12, 25}, 2026, 12, 24, 12, R::UnderAge, R::Rejected},  // one day short
      {{2014, 1, 1}, 2026, 12, 31, 12, R::UnderAge, R::Rejected},
      {{1980, 6, 15}, 2026, 12, 24, 46, R::OfAge, R::OfAge},
      {{2012, 2, 29}, 2025, 2, 28, 12, R::UnderAge, R::Rejected},  // no 29 February in 2025
      {{2012, 2, 29}, 2025, 3, 1, 13, R::OfAge, R::OfAge},
      {{2012, 2, 29}, 2028, 2, 29, 16, R::OfAge, R::OfAge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.birth.year << "-" << c.birth.month << "-" << c.birth.day);
    EXPECT_EQ(AgeOn(c.birth, c.y, c.m, c.d), c.age);
    EXPECT_EQ(EvaluateAge(c.birth, c.y, c.m, c.d, {}), c.result);
    EXPECT_EQ(EvaluateAge(c.birth, c.y, c.m, c.d, {true, true, 13}), c.resultRejecting);
  }
}

// One rule for every way a birth date is entered: not after today, not more than 120 years ago.
TEST(AgeGate, ADateAfterTodayOrMoreThan120YearsAgoIsRefused) {
  // The lower limit goes by calendar year, not by day: with today in December 2026, 1 January 1906
  // is still taken (2026 - 120 = 1906) and the day before it is not.
  const struct {
    BirthDate birth;
    BirthDateCheck check;
  } cases[] = {
      {{2026, 12, 24}, BirthDateCheck::Taken},    {{2026, 12, 25}, BirthDateCheck::AfterToday},
      {{2027, 1, 1}, BirthDateCheck::AfterToday}, {{3000, 1, 1}, BirthDateCheck::AfterToday},
      {{1906, 1, 1}, BirthDateCheck::Taken},      {{1905, 12, 31}, BirthDateCheck::TooLongAgo},
      {{1800, 1, 1}, BirthDateCheck::TooLongAgo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.birth.year << "-" << c.birth.month << "-" << c.birth.day);
    EXPECT_EQ(CheckBirthDate(c.birth, 2026, 12, 24), c.check);
  }
}

// The gate suggests no age: nothing is entered at first and Accept waits for a whole date.
TEST(AgeGate, TheGateStartsWithNoDateAndConfirmsOnlyAWholeOne) {
  using F = BirthDatePicker::Field;
  BirthDatePicker p(2026, 12, 24);
  EXPECT_EQ(p.Text(F::Day) + p.Text(F::Month) + p.Text(F::Year), "--------");
  EXPECT_FALSE(p.HasWholeDate());
  EXPECT_FALSE(p.CanConfirm());
  // The first step on an empty field gives a starting value whatever its direction: day -1 gives
  // 01 rather than wrapping to the month's end, and month +1 gives 01 rather than 02.
  p.Step(F::Day, -1);
  p.Step(F::Month, 1);
  EXPECT_EQ(p.Text(F::Day) + "-" + p.Text(F::Month) + "-" + p.Text(F::Year), "01-01-----");
  EXPECT_FALSE(p.CanConfirm()) << "no year yet";
  p.Step(F::Year, -1);
  EXPECT_EQ(p.value(), (BirthDate{2026, 1, 1})) << "a first step gives this year, not an adult's";
  EXPECT_TRUE(p.CanConfirm());

  // Typed years are kept as typed, so that the gate can say why they are refused.
  const struct {
    int year;
    BirthDateCheck check;
  } typed[] = {{2030, BirthDateCheck::AfterToday}, {1800, BirthDateCheck::TooLongAgo}, {2013, BirthDateCheck::Taken}};
  for (const auto& t : typed) {
    SCOPED_TRACE(t.year);
    p.Focus(F::Year);
    // Splits the year into its digits from the thousands down, as a player types them: 1800
    // becomes 1, 8, 0, 0.
    for (int digit : {t.year / 1000, t.year / 100 % 10, t.year / 10 % 10, t.year % 10}) p.Type(digit);
    EXPECT_EQ(p.value().year, t.year);
    EXPECT_EQ(p.Check(), t.check);
    EXPECT_EQ(p.CanConfirm(), t.check == BirthDateCheck::Taken);
  }
}

TEST(AgeGate, PickersStepWrapTypeAndRefuseTheFuture) {
  using F = BirthDatePicker::Field;
  BirthDatePicker p(2026, 12, 24);
  p.Set({2000, 1, 31});
  p.Step(F::Month, 1);
  EXPECT_EQ(p.value(), (BirthDate{2000, 2, 29})) << "the day follows the month's length";
  p.Step(F::Day, 1);
  EXPECT_EQ(p.value().day, 1) << "days wrap within the month";
  p.Step(F::Day, -1);
  EXPECT_EQ(p.value().day, 29);
  // February less two months passes January and wraps to December.
  p.Step(F::Month, -2);
  EXPECT_EQ(p.value().month, 12);
  // Unlike days and months, years stop at their limits: 2000 + 100 ends at 2026, and a step of
  // -500 from there ends at 1906.
  p.Step(F::Year, 100);
  EXPECT_EQ(p.value().year, 2026) << "no year after this one";
  p.Step(F::Year, -500);
  EXPECT_EQ(p.value().year, 2026 - 120);

  // Keyboard: digits fill the focused field and move on; arrows move the focus.
  p.Focus(F::Day);
  // Eight digits fill all three fields from one Focus call: 07, then 11, then 2013. The focus
  // stays on the year after its last digit, since no field follows it.
  for (int digit : {0, 7, 1, 1, 2, 0, 1, 3}) p.Type(digit);
  EXPECT_EQ(p.value(), (BirthDate{2013, 11, 7}));
  EXPECT_EQ(p.Text(F::Day), "07");
  EXPECT_EQ(p.focused(), F::Year);
  p.FocusNext(1);
  EXPECT_EQ(p.focused(), F::Day);
  p.FocusNext(-1);
  EXPECT_EQ(p.focused(), F::Year);
  // A partly typed year changes the text alone; the value keeps 2013 until the year is complete.
  p.Type(9);
  EXPECT_EQ(p.Text(F::Year), "9") << "a year being typed shows what was typed";
  EXPECT_EQ(p.value().year, 2013);

  p.Set({2026, 12, 24});
  EXPECT_TRUE(p.CanConfirm());
  p.Set({2026, 12, 25});
  EXPECT_FALSE(p.CanConfirm()) << "born tomorrow";
  // Set brings month 13 down to 12 and day 40 down to 31, but does not pull the date back to
  // today, which is the 24th.
  p.Set({2026, 13, 40});
  EXPECT_EQ(p.value(), (BirthDate{2026, 12, 31}));
}

}  // namespace
}  // namespace zuno::test
