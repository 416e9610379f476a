#pragma once
// Whether the device has a network connection, as the operating system reports it: a
// non-loopback interface that is up and running with an address. `--offline` (or a test)
// forces the answer.

#include <optional>

#include "platform/core/world.h"

namespace recess::net {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// The operating system's own answer (desktop machines have no carrier network).
NetworkReachability SystemReachability();

/// Per-world network settings (a subsystem: `world.Get<net::Network>()`).
class Network : public Subsystem {
 public:
  explicit Network(World&) {}
  /// The answer of `reachability()` from now on; nullopt asks the operating system again.
  void Force(std::optional<NetworkReachability> r) { forced_ = r; }
  NetworkReachability reachability() const;
  /// Asks the operating system once, answer unused: its first answer costs several times a
  /// later one (the kernel sets up the way it is asked), so a game asks once at start-up and
  /// the first frame that asks pays only for the answer.
  static void Prepare() { (void)SystemReachability(); }

 private:
  std::optional<NetworkReachability> forced_;
};

}  // namespace recess::net
