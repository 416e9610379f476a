/*
 * Gives a test a folder of its own under the system's temporary directory for as long as a TempDir
 * lives. The constructor creates it and the destructor deletes it with its contents, so whatever
 * uses the folder has to be finished by then.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace recess::testing {

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The process id separates tests running in parallel, and the counter separates two objects
    // made on the same clock tick.
    path_ = std::filesystem::temp_directory_path() /
            ("recess-storage-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload reports a failed removal without throwing, because an exception
    // leaving a destructor would end the process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
  }
  // A missing file reads as an empty string, so use Exists to tell the two apart.
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // The iteration order is unspecified; sort the names before comparing them with a list.
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace recess::testing
