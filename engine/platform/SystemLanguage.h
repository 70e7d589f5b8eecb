#pragma once
#include <string>

namespace zuno {

// The device's first preferred language as a lower-case ISO 639 code ("es", "en", "fr"), as SDL
// reads it from the system (on Linux: LANGUAGE, then LC_ALL, LC_MESSAGES, LANG); empty when
// the system names none.
std::string SystemLanguageCode();

}  // namespace zuno
