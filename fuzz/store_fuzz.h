// Shared by the store fuzz targets: one scratch folder per process, the bytes written as the
// store's file, and the checks every store must pass on any file.

#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace recess::fuzz {

inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("recess-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

inline void Reset(const std::string& file, std::string_view bytes) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(ScratchDir(), ec)) std::filesystem::remove_all(e.path(), ec);
  std::ofstream(ScratchDir() / file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file is taken whole (nothing logged but notes about its content), taken in part with a copy
// of it kept as it was, or set aside whole; never gone without a copy.
inline void CheckTakenOrSetAside(const std::string& file, std::string_view bytes, const Log& log, bool taken) {
  const bool aside = std::filesystem::exists(ScratchDir() / (file + ".bad"));
  if (!taken && !aside) __builtin_trap();
  if (aside) {
    std::ifstream in(ScratchDir() / (file + ".bad"), std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (kept != bytes) __builtin_trap();  // nothing lost
    if (log.Lines().empty()) __builtin_trap();  // and said why
  }
}

}  // namespace recess::fuzz
