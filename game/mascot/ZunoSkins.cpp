/*
 * Turns a raw skin name into display text or its language key: "spots_blue" gives
 * "SKIN_SPOTS_BLUE" and, as the fallback, "Spots blue".
 */
#include "game/mascot/ZunoSkins.h"

#include <cctype>

namespace zuno {

std::string SkinTextKey(std::string_view skinName) {
  std::string key = "SKIN_";
  // std::toupper is undefined for negative values, hence the cast to unsigned char.
  for (char c : skinName) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

std::string SkinFallbackName(std::string_view skinName) {
  std::string name(skinName);
  for (char& c : name)
    if (c == '_') c = ' ';
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

}  // namespace zuno
