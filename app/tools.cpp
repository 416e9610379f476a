/*
 * Reads a progress file whole, decodes it and prints it as JSON on standard output; a failure at
 * either step goes to standard error, so redirected output holds nothing but the JSON.
 */
#include "app/tools.h"

#include <cstdio>

#include "platform/nrbf/level_data_file.h"
#include "platform/storage/file_io.h"

namespace recess::tools {

int ProgressDump(const std::string& file) {
  std::string error;
  auto bytes = ReadFile(file, &error, kProgressFileLimit);
  if (!bytes) {
    std::fprintf(stderr, "%s: cannot read: %s\n", file.c_str(), error.c_str());
    return 1;
  }
  auto result = nrbf::ReadLevelData(*bytes);
  if (!result) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), result.error.c_str());
    return 1;
  }
  std::printf("%s\n", nrbf::LevelDataToJson(*result.record).c_str());
  return 0;
}

}  // namespace recess::tools
