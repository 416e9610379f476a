// Feeds arbitrary bytes to the currency store as currency.json. Beyond not crashing: a file
// is taken, taken in part or set aside with a reason and a copy, no amount reads negative or
// past what the game counts, and a saved amount reads back the same.

#include <cstddef>
#include <cstdint>

#include "fuzz/store_fuzz.h"
#include "platform/storage/currency_store.h"

using namespace recess;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::Reset(CurrencyStore::kFileName, bytes);
  Log log;
  log.SetEcho(false);
  CurrencyStore wallet(fuzz::ScratchDir(), CurrencyStore::DefaultCurrencies(), log);
  const bool taken = std::filesystem::exists(fuzz::ScratchDir() / CurrencyStore::kFileName);
  fuzz::CheckTakenOrSetAside(CurrencyStore::kFileName, bytes, log, taken);
  if (wallet.Get("coins") < 0 || wallet.Get("diamonds") < 0) __builtin_trap();
  if (wallet.Get("coins") > CurrencyStore::kMaxAmount || wallet.Get("diamonds") > CurrencyStore::kMaxAmount)
    __builtin_trap();
  const auto coins = wallet.Get("coins");
  wallet.Set("diamonds", wallet.Get("diamonds") == 7 ? 8 : 7);
  if (!wallet.Flush()) __builtin_trap();
  CurrencyStore again(fuzz::ScratchDir(), CurrencyStore::DefaultCurrencies(), log);
  if (again.Get("coins") != coins || again.Get("diamonds") != wallet.Get("diamonds")) __builtin_trap();
  return 0;
}
