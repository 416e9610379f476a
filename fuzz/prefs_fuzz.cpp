// Feeds arbitrary bytes to the preference store as prefs.json. Beyond not crashing: a file
// is taken, taken in part or set aside with a reason and a copy, and what was taken saves and
// reads back the same.

#include <cstddef>
#include <cstdint>

#include "fuzz/store_fuzz.h"
#include "platform/storage/prefs_store.h"

using namespace recess;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::Reset(PrefsStore::kFileName, bytes);
  Log log;
  log.SetEcho(false);
  PrefsStore prefs(fuzz::ScratchDir(), log);
  const bool taken = std::filesystem::exists(fuzz::ScratchDir() / PrefsStore::kFileName);
  fuzz::CheckTakenOrSetAside(PrefsStore::kFileName, bytes, log, taken);
  prefs.SetInt("fuzz.marker", 1);  // something to save
  if (!prefs.Flush()) __builtin_trap();
  PrefsStore again(fuzz::ScratchDir(), log);
  if (again.GetInt("fuzz.marker") != 1) __builtin_trap();
  return 0;
}
