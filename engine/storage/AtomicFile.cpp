/*
 * Replaces whole files, moves unusable ones out of the way and probes folders, using POSIX calls
 * where a descriptor must be flushed. The path overload of the write builds an AtomicTarget and
 * hands over to the other one, which does the work. Failures come back as false or an empty path,
 * with the reason passed through Report. No state is kept between calls.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace zuno {
namespace {

// Returns false so that a caller can set the message and fail in one statement; a null `error`
// drops the text.
bool Report(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

// Reads errno, so it has to run before another system call can overwrite it.
std::string Errno(const char* what, const std::filesystem::path& p) {
  return std::string(what) + " " + p.string() + ": " + std::strerror(errno);
}

// write may take only part of the bytes: if 4 of 10 go out, the loop retries with the other 6.
// Empty input succeeds without a write, leaving an empty file.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

// "a/b.json" gives folder "a" and temp "a/b.json.tmp"; a bare "b.json" gives ".", since an empty
// path cannot be created or opened. Staying in one folder lets the rename replace the target in
// one step.
AtomicTarget::AtomicTarget(const std::filesystem::path& file)
    : target(file),
      folder(file.has_parent_path() ? file.parent_path() : std::filesystem::path(".")),
      temp(std::filesystem::path(file) += ".tmp") {}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error, Flush flush) {
  return WriteFileAtomically(AtomicTarget(target), bytes, error, flush);
}

bool WriteFileAtomically(const AtomicTarget& paths, std::string_view bytes, std::string* error, Flush flush) {
  const std::filesystem::path& target = paths.target;
  const std::filesystem::path& folder = paths.folder;
  const std::filesystem::path& temp = paths.temp;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Report(error, "cannot create " + folder.string() + ": " + ec.message());

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Report(error, Errno("cannot create", temp));
  bool ok = WriteAll(fd, bytes);
  std::string why = ok ? "" : Errno("cannot write", temp);
  if (ok && flush == Flush::Always && ::fsync(fd) != 0) {
    ok = false;
    why = Errno("cannot flush", temp);
  }
  // close stands first in the condition so the descriptor is released even after a failed write,
  // while `ok` keeps the first error's message.
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = Errno("cannot close", temp);
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    why = Errno("cannot rename over", target);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Report(error, why);
  }
  if (flush == Flush::Skip) return true;
  // The rename is durable only once the folder itself is flushed.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    if (!synced) return Report(error, Errno("cannot flush the folder", folder));
  }
  return true;
}

std::filesystem::path MoveAside(const std::filesystem::path& file, std::string* error) {
  namespace fs = std::filesystem;
  auto withSuffix = [](fs::path p, const std::string& suffix) { return p += suffix; };
  std::error_code ec;
  for (int i = 0; i < 100; ++i) {
    const fs::path kept = withSuffix(file, i == 0 ? ".bad" : ".bad." + std::to_string(i));
    // symlink_status looks at the link itself, so a dangling link also counts as a taken name and
    // is not replaced by the rename.
    if (fs::exists(fs::symlink_status(kept, ec))) continue;
    fs::rename(file, kept, ec);
    if (ec) {
      Report(error, "cannot move " + file.string() + " aside: " + ec.message());
      return {};
    }
    // The journal belongs with the file it was written for.
    for (const char* side : {"-wal", "-journal"})
      if (fs::exists(withSuffix(file, side), ec)) fs::rename(withSuffix(file, side), withSuffix(kept, side), ec);
    fs::remove(withSuffix(file, "-shm"), ec);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return kept;
  }
  Report(error, "cannot move " + file.string() + " aside: every name for it is taken");
  return {};
}

bool CanCreateFilesIn(const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Report(error, "cannot create " + folder.string() + ": " + ec.message());
  const std::filesystem::path probe = folder / ".zuno-write-check";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Report(error, Errno("cannot create", probe));
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace zuno
