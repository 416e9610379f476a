#pragma once
// Running a command, or the game's executable, as a user would from a shell.
// RECESS_BINARY is defined for every test program (through the emulator in a cross build).

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace recess::testing {

struct Outcome {
  int code = -1;       ///< exit code, 128 + signal when killed, -1 when it never ran
  std::string output;  ///< what it printed (see Streams)
};

enum class Streams {
  kBoth,        ///< standard output and standard error, interleaved as printed
  kStdoutOnly,  ///< standard output alone; standard error is dropped
};

inline Outcome RunShell(const std::string& command, Streams streams = Streams::kBoth) {
  const std::string line = command + (streams == Streams::kBoth ? " 2>&1" : " 2>/dev/null");
  Outcome r;
  FILE* p = popen(line.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  return r;
}

/// Whether `tool` can be started by name, for tests that skip where it is not installed.
inline bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// The shell words that start the game with `args`; put environment settings or a wrapper
/// (xvfb-run, strace) in front of them.
inline std::string RecessCommand(const std::string& args) { return std::string(RECESS_BINARY) + " " + args; }

inline Outcome RunRecess(const std::string& args, Streams streams = Streams::kBoth) {
  return RunShell(RecessCommand(args), streams);
}

}  // namespace recess::testing
