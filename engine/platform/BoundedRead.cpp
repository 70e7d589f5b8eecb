#include "engine/platform/BoundedRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zuno {
namespace {

bool Refuse(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

std::string Errno(const char* what, const std::filesystem::path& file, int code) {
  return std::string(what) + " " + file.string() + ": " + std::strerror(code);
}

// What a file that is not a regular one is, in a reader's words.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

bool NotRegular(std::string* error, const std::filesystem::path& file, mode_t mode) {
  return Refuse(error, file.string() + " is " + KindOf(mode) + ", not a regular file");
}

bool TooLarge(std::string* error, const std::filesystem::path& file, uint64_t size, size_t maxBytes) {
  return Refuse(error, file.string() + " has " + std::to_string(size) + " bytes, more than the " +
                           std::to_string(maxBytes) + " it may have");
}

bool GrewTooLarge(std::string* error, const std::filesystem::path& file, size_t maxBytes) {
  return Refuse(error,
                file.string() + " grew past the " + std::to_string(maxBytes) + " bytes it may have as it was read");
}

}  // namespace

bool ReadWholeFileInto(const std::filesystem::path& file, size_t maxBytes, std::string& out, std::string* error) {
  out.clear();
  // The kind is checked before the file is opened, since opening a device can itself act; the
  // check is repeated on the open file, which may have been replaced in between.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return Refuse(error, Errno("cannot open", file, errno));
  if (!S_ISREG(st.st_mode)) return NotRegular(error, file, st.st_mode);
  // Non-blocking, so that a FIFO put in its place meanwhile opens at once and is refused below.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Refuse(error, Errno("cannot open", file, errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) return Refuse(error, Errno("cannot read", file, errno));
  if (!S_ISREG(st.st_mode)) return NotRegular(error, file, st.st_mode);
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > maxBytes) return TooLarge(error, file, size, maxBytes);

  // Room for the size the file has, one byte more to see that it ends there; a file that grows
  // while it is read gets more room up to one byte past the bound.
  out.resize(std::min<size_t>(static_cast<size_t>(size), maxBytes) + 1);
  size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (got > maxBytes) {
        out.clear();
        return GrewTooLarge(error, file, maxBytes);
      }
      out.resize(std::min(maxBytes + 1, std::max(got * 2, got + 4096)));
    }
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      out.clear();
      return Refuse(error, Errno("cannot read", file, code));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got > maxBytes) {
    out.clear();
    return GrewTooLarge(error, file, maxBytes);
  }
  out.resize(got);
  return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, size_t maxBytes, std::string* error) {
  std::string out;
  if (!ReadWholeFileInto(file, maxBytes, out, error)) return std::nullopt;
  return out;
}

bool IsRegularFileOrAbsent(const std::filesystem::path& file, std::string* error) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    return Refuse(error, Errno("cannot open", file, errno));
  }
  return S_ISREG(st.st_mode) ? true : NotRegular(error, file, st.st_mode);
}

}  // namespace zuno
