/*
 * Checks the age rule and the birth date pickers as plain values, without a scene. Today's date is
 * passed in, so the results do not depend on the day the tests run. The picker test carries one
 * object through to the end, and many steps start from the value the step before left behind.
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
    // The first is expected with default settings, the second with rejecting ones; they differ
    // only for those under age.
    ConsentResult result, resultRejecting;
  };
  using R = ConsentResult;
  // The age is the difference in years, less one while the birthday is still ahead: for 29
  // February 2012, 28 February 2025 gives 13 - 1 = 12 and 1 March gives 13.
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
  // Months wrap as well: two back from February passes January and lands on December.
  p.Step(F::Month, -2);
  EXPECT_EQ(p.value().month, 12);
  p.Step(F::Year, 100);
  EXPECT_EQ(p.value().year, 2026) << "no year after this one";
  // Years stop at both ends instead of wrapping; the lowest is 2026 - 120 = 1906.
  p.Step(F::Year, -500);
  EXPECT_EQ(p.value().year, 2026 - 120);

  // Keyboard: digits fill the focused field and move on; arrows move the focus.
  p.Focus(F::Day);
  // The digits split 2, 2 and 4 into day 07, month 11 and year 2013. No field follows the year, so
  // the focus stays there.
  for (int digit : {0, 7, 1, 1, 2, 0, 1, 3}) p.Type(digit);
  EXPECT_EQ(p.value(), (BirthDate{2013, 11, 7}));
  EXPECT_EQ(p.Text(F::Day), "07");
  EXPECT_EQ(p.focused(), F::Year);
  p.FocusNext(1);
  EXPECT_EQ(p.focused(), F::Day);
  p.FocusNext(-1);
  EXPECT_EQ(p.focused(), F::Year);
  // A new digit starts the year afresh, and the value keeps 2013 while the entry is incomplete.
  p.Type(9);
  EXPECT_EQ(p.Text(F::Year), "9") << "a year being typed shows what was typed";
  EXPECT_EQ(p.value().year, 2013);

  p.Set({2026, 12, 24});
  EXPECT_TRUE(p.CanConfirm());
  p.Set({2026, 12, 25});
  EXPECT_FALSE(p.CanConfirm()) << "born tomorrow";
  // Set clamps where Step wraps: month 13 becomes 12 and day 40 becomes 31. It does not clamp to
  // today.
  p.Set({2026, 13, 40});
  EXPECT_EQ(p.value(), (BirthDate{2026, 12, 31}));
}

}  // namespace
}  // namespace zuno::test
