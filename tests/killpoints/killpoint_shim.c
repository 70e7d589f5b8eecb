/* Counts the calls of the game's main thread that change the files of one save folder and stops
 * the process with SIGKILL just before a chosen one, so that a test can stop a run at every point
 * where the disk can change. Loaded with LD_PRELOAD.
 *
 *   ZUNO_KILL_DIR    the save folder (absolute); only calls on it and on the files in it count
 *   ZUNO_KILL_AT     the number of the call to stop before (1 is the first); 0 or unset: none
 *   ZUNO_KILL_TRACE  a file that receives, at exit, one line per counted call: "N call path"
 *
 * Files whose name begins with "Analytics" are not counted: their writer runs on its own thread,
 * at instants that differ from run to run. Calls of other threads are not counted either. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static char g_dir[PATH_MAX];
static size_t g_dirLen;
static long g_killAt;
static long g_count;
static FILE* g_trace;
static int g_ready;
static __thread int t_inside; /* our own calls (the trace) are not counted */

static void Setup(void) {
  if (g_ready) return;
  g_ready = 1;
  const char* dir = getenv("ZUNO_KILL_DIR");
  if (dir && *dir) {
    strncpy(g_dir, dir, sizeof g_dir - 1);
    g_dirLen = strlen(g_dir);
    while (g_dirLen > 1 && g_dir[g_dirLen - 1] == '/') g_dir[--g_dirLen] = 0;
  }
  const char* at = getenv("ZUNO_KILL_AT");
  g_killAt = at ? atol(at) : 0;
  const char* trace = getenv("ZUNO_KILL_TRACE");
  if (trace && *trace) {
    t_inside = 1;
    g_trace = fopen(trace, "w");
    t_inside = 0;
  }
}

static int InFolder(const char* path) {
  if (!path || g_dirLen == 0 || strncmp(path, g_dir, g_dirLen) != 0) return 0;
  const char* rest = path + g_dirLen;
  if (*rest == 0) return 1; /* the folder itself (its entries flushed) */
  if (*rest != '/') return 0;
  const char* name = strrchr(path, '/') + 1;
  return strncmp(name, "Analytics", 9) != 0;
}

static int MainThread(void) { return syscall(SYS_gettid) == getpid(); }

static void Count(const char* call, const char* path) {
  Setup();
  if (t_inside || !MainThread() || !InFolder(path)) return;
  ++g_count;
  if (g_trace) {
    t_inside = 1;
    fprintf(g_trace, "%ld %s %s\n", g_count, call, path);
    fflush(g_trace);
    t_inside = 0;
  }
  if (g_killAt > 0 && g_count == g_killAt) {
    raise(SIGKILL);
    for (;;) pause();
  }
}

static void CountFd(const char* call, int fd) {
  Setup();
  if (t_inside || g_dirLen == 0 || fd <= 2 || !MainThread()) return;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = 0;
  Count(call, path);
}

/* A path as the process names it, made absolute against the working folder. */
static void CountPath(const char* call, int dirfd, const char* path) {
  Setup();
  if (t_inside || g_dirLen == 0 || !path || !MainThread()) return;
  if (path[0] == '/') {
    Count(call, path);
    return;
  }
  char base[PATH_MAX], full[PATH_MAX * 2];
  if (dirfd == AT_FDCWD) {
    if (!getcwd(base, sizeof base)) return;
  } else {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
    const ssize_t n = readlink(link, base, sizeof base - 1);
    if (n <= 0) return;
    base[n] = 0;
  }
  snprintf(full, sizeof full, "%s/%s", base, path);
  Count(call, full);
}

#define REAL(name)                      \
  static __typeof__(name)* real_##name; \
  if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* buf, size_t n) {
  REAL(write);
  CountFd("write", fd);
  return real_write(fd, buf, n);
}

ssize_t writev(int fd, const struct iovec* iov, int n) {
  REAL(writev);
  CountFd("writev", fd);
  return real_writev(fd, iov, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  REAL(pwrite);
  CountFd("pwrite", fd);
  return real_pwrite(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  REAL(pwrite64);
  CountFd("pwrite64", fd);
  return real_pwrite64(fd, buf, n, at);
}

int fsync(int fd) {
  REAL(fsync);
  CountFd("fsync", fd);
  return real_fsync(fd);
}

int fdatasync(int fd) {
  REAL(fdatasync);
  CountFd("fdatasync", fd);
  return real_fdatasync(fd);
}

int ftruncate(int fd, off_t size) {
  REAL(ftruncate);
  CountFd("ftruncate", fd);
  return real_ftruncate(fd, size);
}

int ftruncate64(int fd, off64_t size) {
  REAL(ftruncate64);
  CountFd("ftruncate64", fd);
  return real_ftruncate64(fd, size);
}

int rename(const char* from, const char* to) {
  REAL(rename);
  CountPath("rename", AT_FDCWD, to);
  return real_rename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  REAL(renameat);
  CountPath("renameat", toDir, to);
  return real_renameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  REAL(renameat2);
  CountPath("renameat2", toDir, to);
  return real_renameat2(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
  REAL(unlink);
  CountPath("unlink", AT_FDCWD, path);
  return real_unlink(path);
}

int unlinkat(int dir, const char* path, int flags) {
  REAL(unlinkat);
  CountPath("unlinkat", dir, path);
  return real_unlinkat(dir, path, flags);
}

int remove(const char* path) {
  REAL(remove);
  CountPath("remove", AT_FDCWD, path);
  return real_remove(path);
}

/* The total, for a run that was not stopped: the test learns how many points there are. */
__attribute__((destructor)) static void Report(void) {
  if (g_trace) {
    t_inside = 1;
    fprintf(g_trace, "total %ld\n", g_count);
    fclose(g_trace);
    g_trace = NULL;
  }
}
