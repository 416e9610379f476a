#pragma once
// --trace FILE: one JSON object per line for each engine event, with frame number and game time.

#include <fstream>
#include <string>

#include "platform/core/world.h"

namespace recess {

class TraceWriter {
 public:
  explicit TraceWriter(const std::string& path) : out_(path, std::ios::trunc) {}
  bool ok() const { return out_.good(); }
  void Attach(World& world);

 private:
  std::ofstream out_;
};

}  // namespace recess
