#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zuno {

// Replaces a file so that a crash at any instant leaves either the old or the new content
// whole: the bytes go to a temporary file in the same folder, are flushed to the disk, renamed
// over the target, and the folder entry is flushed too. Missing folders are created.
// On failure the target is untouched, the temporary file is removed and `error` says why.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error = nullptr);

// The whole content of a regular file of at most `maxBytes`; nothing when it cannot be opened or
// read, is not a regular file (a FIFO would block, a device never end) or is larger (`error`
// says why).
inline constexpr size_t kDefaultReadLimit = size_t{16} << 20;
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* error = nullptr,
                                         size_t maxBytes = kDefaultReadLimit);

}  // namespace zuno
