#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace zuno {

// The one way to read a file from outside the program: packaged data (a damaged install is
// outside data too), the save folder, a file named on the command line, a system font.
//
// The file is read whole when it is a regular file of at most `maxBytes`; every reader states
// the bound its content can need. Anything else is refused before a byte is read: a FIFO (which
// would block), a folder, a device (/dev/zero never ends), a socket, or a file larger than the
// bound (also one that grows past it while it is read). On refusal `error` is one line that
// names the file and says why, ready to be logged after the reader's own prefix:
//   "data/Tutorials.json is a FIFO, not a regular file"
//   "data/Tutorials.json has 1073741824 bytes, more than the 1048576 it may have"
//   "cannot open data/Tutorials.json: No such file or directory"
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, size_t maxBytes,
                                         std::string* error = nullptr);

// The same into a kept buffer, which keeps its room from one read to the next. False on
// refusal, with `out` empty.
bool ReadWholeFileInto(const std::filesystem::path& file, size_t maxBytes, std::string& out,
                       std::string* error = nullptr);

// For a reader that opens a file itself (SQLite): true when `file` is absent or a regular
// file; otherwise false and `error` says what it is, as above.
bool IsRegularFileOrAbsent(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace zuno
