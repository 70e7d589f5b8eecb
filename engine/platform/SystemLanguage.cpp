/*
 * Asks SDL for the preferred locales and reduces the first to a lower-case language code.
 */
#include "engine/platform/SystemLanguage.h"

#include <SDL.h>

#include <cctype>

namespace zuno {

std::string SystemLanguageCode() {
  std::string code;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // SDL ends its list with an entry whose language is null.
    if (locales[0].language) code = locales[0].language;
    SDL_free(locales);
  }
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (code == "c" || code == "posix") code.clear();  // no language named
  return code;
}

}  // namespace zuno
