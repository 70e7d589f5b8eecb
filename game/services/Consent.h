#pragma once
#include <string>

#include "engine/Notification.h"

namespace zuno {

// The consent dialog: an age gate shown once per install, in the text set the game gives it.
class ConsentDialog {
 public:
  enum class Result { OfAge = 0, UnderAge = 1, Rejected = 2 };
  enum class TextSet { English, Spanish };
  virtual ~ConsentDialog() = default;
  virtual void Show() = 0;
  virtual void SetTextSet(TextSet texts) = 0;
  // The answer entered, kept by the dialog between starts; also true for a rejected minor.
  virtual bool IsUnderAge() const = 0;
  // Raised once the player confirms a valid birth date.
  Notification<Result> completed;
};

// Answers at once, as of age unless a test gives another answer.
class FakeConsentDialog final : public ConsentDialog {
 public:
  void Show() override {
    ++shown_;
    underAge_ = answer_ != Result::OfAge;
    completed.Raise(answer_);
  }
  void SetTextSet(TextSet texts) override { texts_ = texts; }
  bool IsUnderAge() const override { return underAge_; }

  void SetAnswer(Result answer) { answer_ = answer; }
  int timesShown() const { return shown_; }
  TextSet textSet() const { return texts_; }

 private:
  Result answer_ = Result::OfAge;
  TextSet texts_ = TextSet::English;
  bool underAge_ = false;
  int shown_ = 0;
};

}  // namespace zuno
