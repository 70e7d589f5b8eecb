#pragma once
#include <filesystem>

namespace zuno {

// The user's pictures folder as the desktop names it: XDG_PICTURES_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Pictures. Empty without a home.
std::filesystem::path PicturesFolder();

// The packaged data folder of a program whose executable is in `exeFolder`: ../share/zuno when it
// holds the data (an installed program, bin/ beside share/), else "data" beside the executable
// (the build tree), which is also the answer when neither holds it.
std::filesystem::path PackagedDataFolder(const std::filesystem::path& exeFolder);

}  // namespace zuno
