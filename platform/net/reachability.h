#pragma once
// Whether the device has a network connection, as the operating system reports it: a
// non-loopback interface that is up and running with an address. `--offline` (or a test)
// forces the answer. The answer is input: it takes effect at a frame start through the input
// module's queue (the first frame's, and the one after a forced change), so a recording
// replays it on a machine whose network is another.

#include <optional>
#include <string_view>

#include "platform/core/world.h"

namespace recess::net {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

/// The operating system's own answer (desktop machines have no carrier network).
NetworkReachability SystemReachability();

/// Per-world network settings (a subsystem: `world.Get<net::Network>()`).
class Network : public Subsystem {
 public:
  explicit Network(World&) {}
  /// The answer from now on (from the next frame start, once one has taken effect); nullopt
  /// asks the operating system again.
  void Force(std::optional<NetworkReachability> r) {
    forced_ = r;
    changed_ = true;
  }
  /// The answer that took effect; before any did (a world without the input module), the
  /// answer of this moment.
  NetworkReachability reachability() const;
  /// The answer to take effect at this frame start, if one is due: the first, or a forced
  /// change. None while a recording gives the answers.
  std::optional<NetworkReachability> TakeDue();
  /// An answer taking effect (from the input queue).
  void Apply(NetworkReachability r) { applied_ = r; }
  /// A recording gives the answers from now on.
  void AnswerFromScript() { scripted_ = true; }
  /// Asks the operating system once, answer unused: its first answer costs several times a
  /// later one (the kernel sets up the way it is asked), so a game asks once at start-up and
  /// the first frame that asks pays only for the answer.
  static void Prepare() { (void)SystemReachability(); }

 private:
  NetworkReachability Now() const;
  std::optional<NetworkReachability> forced_;
  std::optional<NetworkReachability> applied_;
  bool changed_ = true;  ///< the first answer is due
  bool scripted_ = false;
};

/// "none", "carrier", "lan": the words of an input script.
const char* ToWord(NetworkReachability r);
std::optional<NetworkReachability> ReachabilityFromWord(std::string_view word);

}  // namespace recess::net
