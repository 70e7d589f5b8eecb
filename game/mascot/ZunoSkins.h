#pragma once
#include <array>
#include <string>
#include <string_view>

namespace zuno {

// Names of the mascot's skins in its skeleton file, by skin index (the numbering of the
// stored skin array); the last entry is the accessory that skins from kFirstAccessorySkin on
// wear on top.
inline constexpr std::array<std::string_view, 21> kZunoSkinNames = {
    "default",    "green",   "pink",        "purple",      "red",    "spots_blue", "spots_lilac",
    "spots_pink", "stripes", "hearts_pink", "hearts_blue", "nature", "lava",       "skull",
    "axolotl",    "dragon",  "panda",       "koala",       "robot",  "ninja",      "crown"};
inline constexpr int kFirstAccessorySkin = 18;
inline constexpr int kAccessoryEntry = 20;
// The colour each skin is known by (its body, or its brightest mark on a dark body): a locked
// store item's outline takes it, a hint of what the capsule may give.
inline constexpr std::array<std::string_view, 20> kZunoSkinHints = {
    "#FFC53D", "#6BCB77", "#FF8FB1", "#9B6BDF", "#EF5B5B", "#4D96FF", "#C3A6FF", "#FFB6C9", "#FF9F45", "#FFD1DC",
    "#9AD0FF", "#7BC47F", "#FF7A1A", "#E8E4F5", "#FFB3C6", "#4CAF50", "#F7F7F2", "#A7A9AC", "#9DB4C0", "#E63946"};
// What a locked store item shows.
inline constexpr std::string_view kZunoLockedSkin = "locked";
// The skeleton file in the packaged data folder, and its animations.
inline constexpr std::string_view kZunoSkeletonFile = "mascot/Zuno.json";
inline constexpr std::string_view kZunoIdle = "idle";
inline constexpr std::string_view kZunoShoot = "shoot";
inline constexpr std::string_view kZunoGameOver = "gameover";
// A cheer: the figures of a new skin and of a challenge won play it, and the mascot on the board
// plays it over the game-over pose (track 1) when a challenge is won.
inline constexpr std::string_view kZunoHappy = "happy";

// The language key of a skin's shown name ("SKIN_" and the name in capitals).
std::string SkinTextKey(std::string_view skinName);
// The shown name when the language files have none: the name with its first letter raised
// and underscores as spaces.
std::string SkinFallbackName(std::string_view skinName);

}  // namespace zuno
