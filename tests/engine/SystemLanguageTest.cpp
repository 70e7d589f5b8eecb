/*
 * Checks that SystemLanguageCode turns the locale variables of the process into a bare language
 * code, such as es from es_ES.UTF-8. Each case clears the four variables through LocaleEnv, sets
 * one of them, compares the result, and gets the old environment back when the guard leaves scope.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/SystemLanguage.h"

namespace zuno::test {
namespace {

// Sets the locale variables for one case and puts the old values back.
class LocaleEnv {
 public:
  LocaleEnv() {
    for (const char* n : kNames) {
      const char* v = getenv(n);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(n);
    }
  }
  ~LocaleEnv() {
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

 private:
  // Runs parallel to kNames by index. A nullopt marks a variable that was unset, which the
  // destructor unsets again instead of leaving it empty.
  std::vector<std::optional<std::string>> saved_;
};

TEST(SystemLanguage, TheFirstPreferredLanguageOfTheSystem) {
  struct Case {
    const char* variable;
    const char* value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"LANG", "es_ES.UTF-8", "es"},
      {"LANG", "fr_FR.UTF-8", "fr"},
      {"LANG", "en_US.UTF-8", "en"},
      {"LANGUAGE", "es_MX:en", "es"},
      {"LANG", "C", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    LocaleEnv env;
    setenv(c.variable, c.value, 1);
    EXPECT_EQ(SystemLanguageCode(), c.expected);
  }
}

}  // namespace
}  // namespace zuno::test
