/*
 * Stands in for the process's heap functions: an allocating call bumps its counters, may have its
 * call site recorded or printed, and is then passed to the underlying allocator. Process totals
 * are relaxed atomics, since they order no other memory; what concerns one thread is thread_local.
 * ArmTrace and RecordSites act on the thread that calls them, and PrintSites reads the table that
 * recording left behind.
 */
#include "bench/support/CountingAllocator.h"

#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
std::atomic<long> g_newCalls{0};
std::atomic<long> g_mallocCalls{0};
std::atomic<int> g_traceLeft{0};
// Set while this code itself calls backtrace or prints, so that an allocation made in there is
// still counted but does not enter Trace's work again and recurse.
thread_local bool t_inTrace = false;
thread_local long t_calls = 0;         // this thread's allocations, of every kind
thread_local long t_libraryCalls = 0;  // those of them made by the library counted apart
std::atomic<long> g_libraryCalls{0};
thread_local bool t_traced = false;  // the thread that armed the trace
// Half-open address range; while both ends are 0 no address lies in it, so nothing is counted
// apart.
uintptr_t g_libraryBegin = 0, g_libraryEnd = 0;

// Called from malloc itself: the caller's address says whose code asked. True for the library
// counted apart, whose allocations are not traced either.
inline bool NoteCaller(const void* returnAddress) {
  const auto at = reinterpret_cast<uintptr_t>(returnAddress);
  if (at < g_libraryBegin || at >= g_libraryEnd) return false;
  g_libraryCalls.fetch_add(1, std::memory_order_relaxed);
  ++t_libraryCalls;
  return true;
}

// Allocation sites of the recording thread: the few frames above the allocator, with how often
// each was met. A fixed table, so that recording takes no memory itself.
constexpr int kSiteDepth = 6, kMaxSites = 512;
struct Site {
  void* frames[kSiteDepth];
  int depth;
  long count;
};
Site g_sites[kMaxSites];
int g_siteCount = 0;
long g_unlistedSites = 0;
thread_local bool t_recording = false;

void RecordSite() {
  t_inTrace = true;
  void* frames[kSiteDepth + 3];
  const int n = backtrace(frames, kSiteDepth + 3);
  // Past backtrace's own caller and the allocation function.
  const int skip = n > 3 ? 3 : n;
  // With all 9 frames found, 3 are skipped and 6 kept; with only 2 found, both are skipped and
  // depth is 0, so the copy below never outgrows site.frames.
  const int depth = n - skip;
  bool found = false;
  for (int i = 0; i < g_siteCount && !found; ++i) {
    Site& site = g_sites[i];
    // Two calls in one function have different return addresses and so make two sites.
    if (site.depth == depth && std::equal(frames + skip, frames + n, site.frames)) {
      ++site.count;
      found = true;
    }
  }
  if (!found && g_siteCount < kMaxSites) {
    Site& site = g_sites[g_siteCount++];
    std::copy(frames + skip, frames + n, site.frames);
    site.depth = depth;
    site.count = 1;
  } else if (!found) {
    // Counts allocations, not distinct sites: a full table goes on counting the sites it already
    // holds.
    ++g_unlistedSites;
  }
  t_inTrace = false;
}

void Trace() {
  if (t_recording && !t_inTrace) RecordSite();
  if (g_traceLeft.load(std::memory_order_relaxed) <= 0 || t_inTrace) return;
  if (!t_traced) return;
  // fetch_sub returns the value before the subtraction, so with 1 left this call prints and leaves
  // 0. If DisarmTrace stored 0 after the load above, the counter drops to -1, which still reads as
  // off.
  if (g_traceLeft.fetch_sub(1, std::memory_order_relaxed) <= 0) return;
  t_inTrace = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  static const char kHead[] = "--- allocation\n";
  (void)!write(2, kHead, sizeof kHead - 1);
  backtrace_symbols_fd(frames, n, 2);
  t_inTrace = false;
}
}  // namespace

// Sanitizer builds keep their own allocator: only C++ allocations are counted there.
#if defined(__SANITIZE_ADDRESS__)
#define ZUNO_COUNT_MALLOC 0
#else
#define ZUNO_COUNT_MALLOC 1
#endif

#if ZUNO_COUNT_MALLOC
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) noexcept {
  g_mallocCalls.fetch_add(1, std::memory_order_relaxed);
  ++t_calls;
  // The return address has to be taken in this body, where it points into the code that called
  // malloc; inside a helper it could point here instead.
  if (!NoteCaller(__builtin_return_address(0))) Trace();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) noexcept {
  g_mallocCalls.fetch_add(1, std::memory_order_relaxed);
  ++t_calls;
  if (!NoteCaller(__builtin_return_address(0))) Trace();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) noexcept {
  g_mallocCalls.fetch_add(1, std::memory_order_relaxed);
  ++t_calls;
  if (!NoteCaller(__builtin_return_address(0))) Trace();
  return __libc_realloc(p, n);
}
// aligned_alloc and posix_memalign come through here and so must not count themselves.
void* memalign(size_t alignment, size_t n) noexcept {
  g_mallocCalls.fetch_add(1, std::memory_order_relaxed);
  ++t_calls;
  Trace();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) noexcept { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) noexcept {
  void* p = memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}
// Goes round the malloc above, so that one operator new adds to g_newCalls alone and
// AllAllocations does not count it twice.
static void* RawAlloc(size_t n) { return __libc_malloc(n); }
static void* RawAlignedAlloc(size_t alignment, size_t n) { return __libc_memalign(alignment, n); }
static void RawFree(void* p) { __libc_free(p); }
#else
static void* RawAlloc(size_t n) { return std::malloc(n); }
// aligned_alloc is given a size that is a multiple of the alignment: 20 bytes at 16 become (20 +
// 15) / 16 * 16 = 32.
static void* RawAlignedAlloc(size_t alignment, size_t n) {
  return std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
}
static void RawFree(void* p) { std::free(p); }
#endif

// Counting replacements of the global allocator; GCC cannot see that they pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static void* CountedNew(size_t n) {
  g_newCalls.fetch_add(1, std::memory_order_relaxed);
  ++t_calls;
  Trace();
  // malloc(0) may return null, which operator new would take for a failure, so an empty request
  // asks for one byte.
  return RawAlloc(n ? n : 1);
}
static void* CountedAlignedNew(size_t n, std::align_val_t a) {
  g_newCalls.fetch_add(1, std::memory_order_relaxed);
  ++t_calls;
  Trace();
  return RawAlignedAlloc(static_cast<size_t>(a), n ? n : 1);
}

void* operator new(size_t n) {
  if (void* p = CountedNew(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return CountedNew(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return CountedNew(n); }
void* operator new(size_t n, std::align_val_t a) {
  if (void* p = CountedAlignedNew(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return CountedAlignedNew(n, a); }
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return CountedAlignedNew(n, a); }
// Plain and aligned blocks both go back through the same free, so all the forms below can ignore
// size and alignment.
void operator delete(void* p) noexcept { RawFree(p); }
void operator delete[](void* p) noexcept { RawFree(p); }
void operator delete(void* p, size_t) noexcept { RawFree(p); }
void operator delete[](void* p, size_t) noexcept { RawFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { RawFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { RawFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { RawFree(p); }

namespace bench {

long NewCalls() { return g_newCalls.load(std::memory_order_relaxed); }
long MallocCalls() { return g_mallocCalls.load(std::memory_order_relaxed); }
long AllAllocations() { return NewCalls() + MallocCalls(); }
bool CountsMalloc() { return ZUNO_COUNT_MALLOC != 0; }

void ArmTrace() {
  const char* limit = std::getenv("ZUNO_ALLOC_TRACE");
  if (!limit) return;
  // backtrace loads its unwinder on first use, which allocates: do that before counting.
  void* frame[1];
  t_inTrace = true;
  backtrace(frame, 1);
  t_inTrace = false;
  t_traced = true;
  // atoi gives 0 for text that is no number, which leaves the trace off.
  g_traceLeft.store(std::atoi(limit), std::memory_order_relaxed);
}

void DisarmTrace() { g_traceLeft.store(0, std::memory_order_relaxed); }

void RecordSites(bool on) {
  if (on) {
    void* frame[1];
    t_inTrace = true;
    backtrace(frame, 1);  // loads the unwinder, which allocates, before recording
    t_inTrace = false;
    // Resetting the count is enough: entries at or past it are not read before RecordSite has
    // written them again. Switching off skips this, so the table stays for PrintSites.
    g_siteCount = 0;
    g_unlistedSites = 0;
  }
  t_recording = on;
}

void PrintSites(int fd) {
  // Kept and restored; while set, allocations made by the printing do not alter the table being
  // walked.
  const bool was = t_inTrace;
  t_inTrace = true;
  for (int i = 0; i < g_siteCount; ++i) {
    char head[64];
    const int n = std::snprintf(head, sizeof head, "--- %ld allocation%s at\n", g_sites[i].count,
                                g_sites[i].count == 1 ? "" : "s");
    (void)!write(fd, head, static_cast<size_t>(n));
    backtrace_symbols_fd(g_sites[i].frames, g_sites[i].depth, fd);
  }
  if (g_unlistedSites > 0) {
    char tail[80];
    const int n = std::snprintf(tail, sizeof tail, "--- and %ld at sites past the table's room\n", g_unlistedSites);
    (void)!write(fd, tail, static_cast<size_t>(n));
  }
  t_inTrace = was;
}

long ThreadAllocations() { return t_calls; }
long ThreadLibraryAllocations() { return t_libraryCalls; }

void CountLibraryApart(const char* nameContains) {
  struct Search {
    const char* name;
    uintptr_t begin = 0, end = 0;
  } search{nameContains};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (!info->dlpi_name || !std::strstr(info->dlpi_name, s->name)) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
          // Segment addresses are relative to where the object was loaded: loaded at 0x7000, a
          // segment at 0x1000 of 0x500 bytes spans 0x8000 to 0x8500.
          const uintptr_t b = info->dlpi_addr + ph.p_vaddr;
          if (!s->begin || b < s->begin) s->begin = b;
          s->end = std::max(s->end, b + ph.p_memsz);
        }
        // A non-zero result ends the walk, so the first object whose path contains the name is
        // taken.
        return 1;
      },
      &search);
  // Without a match both are 0, which also ends the counting of a library named earlier. The
  // library has to be loaded already when this runs.
  g_libraryBegin = search.begin;
  g_libraryEnd = search.end;
}

long LibraryAllocations() { return g_libraryCalls.load(std::memory_order_relaxed); }

}  // namespace bench
