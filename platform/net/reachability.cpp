/*
 * Reduces the interface list of getifaddrs to one answer and decides which answer callers see. An
 * applied answer wins over a forced one, and a forced one over the system's. TakeDue hands out a
 * pending answer; once any has been applied, a forced change shows in reachability() only after
 * Apply.
 */
#include "platform/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace recess::net {

NetworkReachability SystemReachability() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // An interface without an address has a null ifa_addr, so this test must precede reading the
    // family.
    if (!a->ifa_addr) continue;
    const int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = a->ifa_flags;
    up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

NetworkReachability Network::Now() const { return forced_ ? *forced_ : SystemReachability(); }

NetworkReachability Network::reachability() const { return applied_ ? *applied_ : Now(); }

std::optional<NetworkReachability> Network::TakeDue() {
  // While scripted, changed_ stays set and the pending answer is kept, not consumed.
  if (!changed_ || scripted_) return std::nullopt;
  changed_ = false;
  return Now();
}

const char* ToWord(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "none";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "lan";
  }
  return "none";
}

std::optional<NetworkReachability> ReachabilityFromWord(std::string_view word) {
  // Matching through ToWord keeps both directions in step; a new enumerator must join this list
  // too.
  for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                 NetworkReachability::ReachableViaLocalAreaNetwork})
    if (word == ToWord(r)) return r;
  return std::nullopt;
}

}  // namespace recess::net
