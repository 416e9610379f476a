/*
 * Replaces the global operator new and delete so that the bytes held can be counted. Each form of
 * new goes through Allocate, which records the size, adds it to g_live and raises g_peak if
 * needed; each form of delete goes through Release, which reads the size back and subtracts it.
 * LiveBytes and PeakBytes report from these two shared counters.
 */
#include "tests/app/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every block carries its size in front of it, so a delete without a size still knows what it
// gives back. Blocks come from malloc, which AddressSanitizer still watches.

namespace {

constexpr size_t kHeader = alignof(std::max_align_t);
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void Count(size_t size) {
  const size_t now = g_live.fetch_add(size, std::memory_order_relaxed) + size;
  size_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void* Allocate(size_t size, size_t align) noexcept {
  const size_t offset = align > kHeader ? align : kHeader;
  // aligned_alloc gets a multiple of the alignment: 100 bytes at 64 need 100 + 64, rounded up to
  // 192. The caller's part starts 64 bytes in and so stays aligned.
  void* raw = align > kHeader ? std::aligned_alloc(align, (size + offset + align - 1) / align * align)
                              : std::malloc(size + offset);
  if (!raw) return nullptr;
  char* p = static_cast<char*>(raw) + offset;
  *reinterpret_cast<size_t*>(p - kHeader) = size;
  Count(size);
  return p;
}

// The alignment must give the same offset as in Allocate, or free receives a pointer that was
// never handed out.
void Release(void* ptr, size_t align) noexcept {
  if (!ptr) return;
  const size_t offset = align > kHeader ? align : kHeader;
  char* p = static_cast<char*>(ptr);
  g_live.fetch_sub(*reinterpret_cast<size_t*>(p - kHeader), std::memory_order_relaxed);
  std::free(p - offset);
}

void* AllocateOrThrow(size_t size, size_t align) {
  if (void* p = Allocate(size, align)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace recess::testing {

size_t LiveBytes() { return g_live.load(std::memory_order_relaxed); }

// Restarts the shared peak at the present level, which also restarts what an earlier PeakBytes is
// measuring.
PeakBytes::PeakBytes() : start_(LiveBytes()) { g_peak.store(start_, std::memory_order_relaxed); }

size_t PeakBytes::Above() const {
  const size_t peak = g_peak.load(std::memory_order_relaxed);
  // A later PeakBytes may have reset the peak below start_; the unsigned subtraction would then
  // wrap.
  return peak > start_ ? peak - start_ : 0;
}

}  // namespace recess::testing

// Alignment 0 is below kHeader, so it selects malloc and the plain header offset.
void* operator new(size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 0); }
void* operator new(size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<size_t>(a)); }
void* operator new[](size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<size_t>(a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<size_t>(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<size_t>(a));
}
void operator delete(void* p) noexcept { Release(p, 0); }
void operator delete[](void* p) noexcept { Release(p, 0); }
void operator delete(void* p, size_t) noexcept { Release(p, 0); }
void operator delete[](void* p, size_t) noexcept { Release(p, 0); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p, 0); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p, 0); }
void operator delete(void* p, std::align_val_t a) noexcept { Release(p, static_cast<size_t>(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { Release(p, static_cast<size_t>(a)); }
void operator delete(void* p, size_t, std::align_val_t a) noexcept { Release(p, static_cast<size_t>(a)); }
void operator delete[](void* p, size_t, std::align_val_t a) noexcept { Release(p, static_cast<size_t>(a)); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept { Release(p, static_cast<size_t>(a)); }
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept {
  Release(p, static_cast<size_t>(a));
}
