#pragma once
// Counts every heap allocation of the process: operator new in all its forms (plain, array,
// nothrow, aligned) and, outside sanitizer builds, the C allocator (malloc, calloc, realloc,
// aligned_alloc, posix_memalign, memalign), which Box2D, SDL and the standard library use too.
// Linked into every bench.
//
// ZUNO_ALLOC_TRACE=N in the environment prints the call stack of the first N allocations made
// while counting is armed (ArmTrace), to find where a frame allocates.

namespace bench {

long NewCalls();     // C++ allocations
long MallocCalls();  // C allocations (0 when the C allocator cannot be counted)
long AllAllocations();
bool CountsMalloc();  // false in sanitizer builds, which keep their own allocator

// Allocations made directly by the code of one shared library (its own malloc calls), counted
// also apart from the rest once named: what SDL's software renderer allocates inside its
// triangle calls is SDL's, not the game's.
void CountLibraryApart(const char* nameContains);
long LibraryAllocations();

// The same counts for the calling thread only: a frame is the main thread's work; the sound
// loader and the analytics writer allocate on threads of their own.
long ThreadAllocations();
long ThreadLibraryAllocations();

// Prints stacks of the next allocations (up to ZUNO_ALLOC_TRACE) made on the calling thread,
// until DisarmTrace.
void ArmTrace();
void DisarmTrace();

// Records where the calling thread allocates (a few frames above the allocator, counted per
// site) while on; PrintSites writes the sites with their counts and names to a file descriptor.
void RecordSites(bool on);
void PrintSites(int fd);

// Allocations made while it lives.
class AllocationScope {
 public:
  AllocationScope() : start_(AllAllocations()) {}
  long count() const { return AllAllocations() - start_; }

 private:
  long start_;
};

}  // namespace bench
