#pragma once
// Small command-line tools of the recess executable.

#include <string>

namespace recess::tools {

/// `recess progress dump FILE`: prints the progress file as one JSON object (exit 0), or why
/// it is unreadable (exit 1).
int ProgressDump(const std::string& file);

}  // namespace recess::tools
