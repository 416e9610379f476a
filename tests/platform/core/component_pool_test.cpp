// Components made one after another lie one after another (what keeps a frame of many of them
// fast), freed ones are reused, and under the address sanitizer a freed one cannot be touched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/world.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define POOL_TEST_ASAN 1
#endif

namespace recess::test {
namespace {

// Sizes no other component of the program has, so each test starts on an empty size class.
template <int Bytes>
class Padded : public ComponentOf<Padded<Bytes>> {
 public:
  static constexpr std::string_view kTypeName = "Padded";
  char payload[Bytes - sizeof(Component)] = {};
};
using Odd = Padded<552>;     // a multiple of 8, not of 16: its slots are 560 bytes apart
using Even = Padded<640>;    // a multiple of 16: no padding
using Largest = Padded<1024>;  // the largest kept in slabs
using Reused = Padded<616>;
using Watched = Padded<664>;
using Huge = Padded<4096>;   // larger than any slab class: the plain heap

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The gaps between 32 components of type T made in turn.
template <class T>
std::vector<std::uintptr_t> Gaps() {
  World w;
  std::vector<std::uintptr_t> at, gaps;
  for (int i = 0; i < 32; ++i) at.push_back(Address(w.CreateObject("o").AddComponent<T>()));
  for (size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
  EXPECT_TRUE(std::all_of(at.begin(), at.end(), [](auto a) { return a % 16 == 0; }));
  return gaps;
}

TEST(ComponentPool, ComponentsMadeInTurnLieSideBySideInMemory) {
  // A slab of 64 KiB holds at least 64 slots of each: the first 32 come from one, in order.
  const struct {
    std::vector<std::uintptr_t> gaps;
    std::uintptr_t slot;
  } cases[] = {{Gaps<Odd>(), 560}, {Gaps<Even>(), 640}, {Gaps<Largest>(), 1024}};
  for (const auto& c : cases)
    EXPECT_EQ(c.gaps, std::vector<std::uintptr_t>(31, c.slot)) << "slot of " << c.slot << " bytes";
}

TEST(ComponentPool, AFreedComponentsPlaceGoesToTheNextOneOfItsSize) {
  World w;
  auto& first = w.CreateObject("a");
  const auto freed = Address(first.AddComponent<Reused>());
  const auto kept = Address(w.CreateObject("b").AddComponent<Reused>());
  w.Destroy(&first);
  w.Frame();
  const auto next = Address(w.CreateObject("c").AddComponent<Reused>());
  EXPECT_EQ(next, freed);
  EXPECT_NE(next, kept);
  // The one after that comes from the slab again, beyond the two made first.
  EXPECT_EQ(Address(w.CreateObject("d").AddComponent<Reused>()), kept + 624);
}

TEST(ComponentPool, LargeComponentsAreMadeAndFreedOnTheHeap) {
  World w;
  auto& o = w.CreateObject("big");
  Huge* h = o.AddComponent<Huge>();
  h->payload[sizeof(h->payload) - 1] = 7;
  EXPECT_EQ(o.GetComponent<Huge>(), h);
  w.Destroy(&o);
  w.Frame();
  EXPECT_EQ(w.Find("big"), nullptr);
}

#ifdef POOL_TEST_ASAN
TEST(ComponentPool, AFreedComponentCannotBeTouchedUntilItsPlaceIsGivenOut) {
  World w;
  auto& o = w.CreateObject("w");
  Watched* c = o.AddComponent<Watched>();
  const char* first = reinterpret_cast<const char*>(c);
  const char* last = c->payload + sizeof(c->payload) - 1;
  EXPECT_FALSE(__asan_address_is_poisoned(first));
  EXPECT_FALSE(__asan_address_is_poisoned(last));
  // The slot after it is not given out yet.
  EXPECT_TRUE(__asan_address_is_poisoned(first + 672));
  w.Destroy(&o);
  w.Frame();
  EXPECT_TRUE(__asan_address_is_poisoned(first));
  EXPECT_TRUE(__asan_address_is_poisoned(last));
  Watched* again = w.CreateObject("w2").AddComponent<Watched>();
  ASSERT_EQ(reinterpret_cast<const char*>(again), first);
  EXPECT_FALSE(__asan_address_is_poisoned(first));
  EXPECT_FALSE(__asan_address_is_poisoned(last));
}
#endif

}  // namespace
}  // namespace recess::test
