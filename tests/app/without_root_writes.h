#pragma once
// Making a folder unwritable for the game whoever runs the tests. Root writes through any
// mode bits; switching to another user for that would also cut the game off from its own
// binary and content when the clone lives under a private home folder (mode 0700). So root
// gives up only the rights that ignore mode bits, and stays the owner of everything else.

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace recess::testing {

/// In a child process about to act as an ordinary user: drops the capabilities that write and
/// read through mode bits from this process and what it starts. True when done (or not needed).
inline bool GiveUpOverridingModes() {
  if (::geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    const unsigned bit = 1u << (cap % 32);
    data[cap / 32].effective &= ~bit;
    data[cap / 32].permitted &= ~bit;
    data[cap / 32].inheritable &= ~bit;
    ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

/// The shell words to put before a command so that it runs without those rights; empty for
/// an ordinary user. `setpriv` clears them from the bounding set, so the command never has them.
inline std::string WithoutModeOverrides() {
  return ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
}

}  // namespace recess::testing
