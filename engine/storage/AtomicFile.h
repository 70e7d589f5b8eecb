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
//
// `Flush::Skip` is for content that is only a default, which a start makes again when it is
// missing: the file still appears whole or not at all for a running program, but a power cut
// may leave it missing or empty. It spares a first start the waits on the disk.
enum class Flush { Always, Skip };
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error = nullptr,
                         Flush flush = Flush::Always);

// The paths of one target, made once for a file that is written again and again, so that a
// write needs no memory for them.
struct AtomicTarget {
  explicit AtomicTarget(const std::filesystem::path& file);
  std::filesystem::path target, folder, temp;
};
bool WriteFileAtomically(const AtomicTarget& target, std::string_view bytes, std::string* error = nullptr,
                         Flush flush = Flush::Always);

// Moves what stands under a file's name (a damaged file, a folder, a device) aside as it is,
// under the first free "<name>.bad", "<name>.bad.1", ... name, and a database journal beside it
// with it (its shared-memory index is removed); the folder entry is flushed. Empty, with `error`
// saying why, when it cannot be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string* error = nullptr);

// Whether a file can be created in the folder (made if missing): a probe file is created and
// removed again, nothing is flushed. False with `error` saying why.
bool CanCreateFilesIn(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace zuno
