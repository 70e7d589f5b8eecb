/*
 * Supplies the allocator callbacks that UseSqliteMemoryPool registers with SQLite. Each block
 * carries a header in front of its payload that records its size class, so freeing or resizing
 * needs only the pointer. Blocks that fit a class go back to a list in one process-wide pool,
 * larger ones to the heap. The pool's mutex guards the lists and both counters, and is not held
 * during malloc or free.
 */
#include "engine/storage/SqliteMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zuno {
namespace {

constexpr int kClasses = 13;  // 16 B .. 64 KiB
constexpr int kLarge = -1;    // a block of its own size, straight from the heap
constexpr size_t kSmallest = 16;

// Before every block, keeping the payload 16-byte aligned.
struct alignas(16) Header {
  // Freeing writes `next` over `size`, so PoolMalloc sets the size again on reuse. The class sits
  // outside the union.
  union {
    Header* next;  // while on a free list
    size_t size;   // while in use: the payload's size
  };
  int sizeClass;
};
static_assert(sizeof(Header) == 16);

struct Pool {
  std::mutex mutex;
  std::array<Header*, kClasses> free{};
  long freeBlocks = 0;
  long heapRequests = 0;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

int ClassOf(size_t n) {
  size_t size = kSmallest;
  // A request for 100 bytes passes 16, 32 and 64 and stops at 128, class 3.
  for (int c = 0; c < kClasses; ++c, size <<= 1)
    if (n <= size) return c;
  return kLarge;
}

size_t ClassSize(int c) { return kSmallest << c; }

Header* HeaderOf(void* p) { return static_cast<Header*>(p) - 1; }

void* PoolMalloc(int n) {
  if (n <= 0) return nullptr;
  const size_t want = static_cast<size_t>(n);
  const int c = ClassOf(want);
  Pool& pool = ThePool();
  Header* h = nullptr;
  if (c != kLarge) {
    const std::lock_guard<std::mutex> lock(pool.mutex);
    if ((h = pool.free[static_cast<size_t>(c)]) != nullptr) {
      pool.free[static_cast<size_t>(c)] = h->next;
      --pool.freeBlocks;
    } else {
      ++pool.heapRequests;
    }
  }
  if (!h) {
    h = static_cast<Header*>(std::malloc(sizeof(Header) + (c == kLarge ? want : ClassSize(c))));
    if (!h) return nullptr;
    if (c == kLarge) {
      const std::lock_guard<std::mutex> lock(ThePool().mutex);
      ++ThePool().heapRequests;
    }
  }
  h->sizeClass = c;
  // Records the room in the block, not the request: 100 bytes get 128, so PoolRealloc can later
  // grow them to 120 in place.
  h->size = c == kLarge ? want : ClassSize(c);
  return h + 1;
}

void PoolFree(void* p) {
  if (!p) return;
  Header* h = HeaderOf(p);
  if (h->sizeClass == kLarge) {
    std::free(h);
    return;
  }
  Pool& pool = ThePool();
  const std::lock_guard<std::mutex> lock(pool.mutex);
  h->next = pool.free[static_cast<size_t>(h->sizeClass)];
  pool.free[static_cast<size_t>(h->sizeClass)] = h;
  ++pool.freeBlocks;
}

int PoolSize(void* p) { return p ? static_cast<int>(HeaderOf(p)->size) : 0; }

void* PoolRealloc(void* p, int n) {
  if (!p) return PoolMalloc(n);
  if (n <= 0) {
    PoolFree(p);
    return nullptr;
  }
  const size_t have = HeaderOf(p)->size;
  if (static_cast<size_t>(n) <= have) return p;
  void* q = PoolMalloc(n);
  // The old block is left untouched here and still belongs to the caller.
  if (!q) return nullptr;
  std::memcpy(q, p, std::min(have, static_cast<size_t>(n)));
  PoolFree(p);
  return q;
}

int PoolRoundup(int n) {
  const int c = ClassOf(static_cast<size_t>(n > 0 ? n : 1));
  return c == kLarge ? (n + 15) & ~15 : static_cast<int>(ClassSize(c));
}

int PoolInit(void*) { return SQLITE_OK; }
void PoolShutdown(void*) {}

}  // namespace

bool UseSqliteMemoryPool() {
  // Configures once, even with several threads calling; later calls return the first result.
  static const bool used = [] {
    static const sqlite3_mem_methods methods{PoolMalloc,  PoolFree, PoolRealloc,  PoolSize,
                                             PoolRoundup, PoolInit, PoolShutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
  }();
  return used;
}

long SqlitePoolFreeBlocks() {
  const std::lock_guard<std::mutex> lock(ThePool().mutex);
  return ThePool().freeBlocks;
}

long SqlitePoolHeapRequests() {
  const std::lock_guard<std::mutex> lock(ThePool().mutex);
  return ThePool().heapRequests;
}

}  // namespace zuno
