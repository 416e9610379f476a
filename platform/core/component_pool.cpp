// Where components live: slabs per size class, handed out in order, so the components a scene
// makes one after another sit one after another in memory. A frame runs each pass over the
// components in the order they joined it; with every component on its own heap block between
// its object's strings and vectors, a frame of 100,000 of them spent most of its time waiting
// for memory. Freed slots go back on their class's list and are reused first.

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/object.h"

#if defined(__SANITIZE_ADDRESS__)
#define RECESS_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECESS_POOL_ASAN 1
#endif
#endif
#ifdef RECESS_POOL_ASAN
#include <sanitizer/asan_interface.h>
// Slots not handed out are poisoned, so a component used after it was freed is reported as it
// would be on the heap.
#define RECESS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RECESS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RECESS_POISON(p, n) ((void)(p), (void)(n))
#define RECESS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace recess {
namespace {

constexpr std::size_t kGrain = 16;        // every slot stays aligned for any member
constexpr std::size_t kLargest = 1024;    // bigger components are few: the plain heap
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeSlot {
  FreeSlot* next;
};

struct SizeClass {
  FreeSlot* free = nullptr;
  char* next = nullptr;
  char* end = nullptr;
};

struct Pool {
  std::mutex lock;  // components are made on the main thread, but nothing forbids another
  SizeClass classes[kLargest / kGrain];
  std::vector<void*> slabs;  // kept for the leak checker: slabs live as long as the process
};

// Never destroyed: a component freed while statics are torn down still finds its pool.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

std::size_t SlotBytes(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

}  // namespace

void* Component::operator new(std::size_t size) {
  if (size == 0 || size > kLargest) return ::operator new(size);
  const std::size_t slot = SlotBytes(size);
  Pool& pool = ThePool();
  std::lock_guard hold(pool.lock);
  SizeClass& c = pool.classes[slot / kGrain - 1];
  char* p;
  if (c.free) {
    p = reinterpret_cast<char*>(c.free);
    RECESS_UNPOISON(p, sizeof(FreeSlot));
    c.free = c.free->next;
  } else {
    if (static_cast<std::size_t>(c.end - c.next) < slot) {
      char* slab = static_cast<char*>(std::malloc(kSlabBytes));
      if (!slab) throw std::bad_alloc();
      pool.slabs.push_back(slab);
      RECESS_POISON(slab, kSlabBytes);
      c.next = slab;
      c.end = slab + kSlabBytes / slot * slot;
    }
    p = c.next;
    c.next += slot;
  }
  RECESS_UNPOISON(p, size);
  return p;
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size == 0 || size > kLargest) {
    ::operator delete(p);
    return;
  }
  const std::size_t slot = SlotBytes(size);
  Pool& pool = ThePool();
  std::lock_guard hold(pool.lock);
  SizeClass& c = pool.classes[slot / kGrain - 1];
  RECESS_UNPOISON(p, sizeof(FreeSlot));
  auto* f = static_cast<FreeSlot*>(p);
  f->next = c.free;
  c.free = f;
  RECESS_POISON(static_cast<char*>(p) + sizeof(FreeSlot), slot - sizeof(FreeSlot));
  // The link itself is poisoned too: only this file reads it, after unpoisoning.
  RECESS_POISON(p, sizeof(FreeSlot));
}

}  // namespace recess
