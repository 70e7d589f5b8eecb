#pragma once

namespace zuno {

// Gives SQLite memory from free lists by size class (powers of two up to 64 KiB; larger blocks
// come from the heap each time). A block freed by SQLite waits on its list for the next request
// of its class, so the commits of steady play (a board save in mid-volley) take nothing from the
// heap once the lists hold what one commit needs. The lists never shrink: they hold at most
// SQLite's peak use.
//
// It must come before SQLite's first use in the process; a later call changes nothing and says
// false. Safe to call many times and from any thread.
bool UseSqliteMemoryPool();

// Blocks on the free lists now, and requests the lists could not serve (for the tests).
long SqlitePoolFreeBlocks();
long SqlitePoolHeapRequests();

}  // namespace zuno
