/*
 * Keeps whole currency amounts by name on top of KeyedStore. The constructor loads the file
 * through a check that drops or corrects each bad amount, while Get and Set turn away names not
 * given at construction.
 */
#include "platform/storage/currency_store.h"

#include <algorithm>
#include <limits>

namespace recess {
namespace fs = std::filesystem;
using nlohmann::json;

std::vector<std::string> CurrencyStore::DefaultCurrencies() { return {"coins", "diamonds"}; }

CurrencyStore::CurrencyStore(const fs::path& data_dir, std::vector<std::string> known, Log& log, FileOps ops,
                             bool sweepTemps)
    : KeyedStore(data_dir / kFileName, log, std::move(ops)), known_(std::move(known)) {
  // Loading has to wait for the constructor body: the check calls IsKnown, and known_ is filled
  // only after the base is built.
  Load([this](const std::string& name, const json& value, std::vector<std::string>& dropped)
           -> std::optional<std::int64_t> {
    auto whole = WholeNumber(value);
    if (!whole) {
      dropped.push_back("dropped " + QuotedKey(name) + ": " + DescribeValue(value) + " is not a whole number");
      return std::nullopt;
    }
    // Negative amounts become 0 under every name, but the upper cap holds for known names only:
    // 3000000000 becomes 2147483647 for a known currency and stays as it is for an unknown one.
    std::int64_t amount = *whole;
    if (amount < 0) {
      // No purchase can leave a debt; a negative amount is a damaged or edited file.
      file_.log().Write("storage: " + file_.Path().string() + ": amount of \"" + name + "\" is negative (" +
                        std::to_string(amount) + "); taken as 0");
      amount = 0;
    } else if (amount > kMaxAmount && IsKnown(name)) {
      // The game counts its currencies in 32 bits; more is a damaged or edited file too.
      file_.log().Write("storage: " + file_.Path().string() + ": amount of \"" + name + "\" is more than " +
                        std::to_string(kMaxAmount) + " (" + std::to_string(amount) + "); taken as " +
                        std::to_string(kMaxAmount));
      amount = kMaxAmount;
    }
    return amount;
  }, sweepTemps);
}

bool CurrencyStore::IsKnown(std::string_view name) const {
  return std::find(known_.begin(), known_.end(), name) != known_.end();
}

std::int64_t CurrencyStore::Get(std::string_view name) const {
  // Comes before the lookup, so an unknown name reads 0 even when the file held an amount for it.
  if (!IsKnown(name)) {
    file_.log().Write("storage: unknown currency \"" + std::string(name) + "\" read as 0");
    return 0;
  }
  auto it = entries_.find(name);
  return it == entries_.end() ? 0 : it->second;
}

void CurrencyStore::Set(std::string_view name, std::int64_t amount) {
  // Returning before Put leaves an amount kept from the file under an unknown name unchanged.
  if (!IsKnown(name)) {
    file_.log().Write("storage: unknown currency \"" + std::string(name) + "\"; set ignored");
    return;
  }
  Put(name, amount);
}

}  // namespace recess
