#pragma once
#include <filesystem>

namespace zuno {

// The user's pictures folder as the desktop names it: XDG_PICTURES_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else ~/Pictures. Empty without a home.
std::filesystem::path PicturesFolder();

}  // namespace zuno
