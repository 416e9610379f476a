#pragma once
// A screenshot read back as RGB bytes, for tests that look at what the window drew.

#include <stb_image.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace recess::testing {

struct Png {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;

  bool Load(const std::filesystem::path& file) {
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 3);
    if (!data) return false;
    rgb.assign(data, data + size_t(w) * size_t(h) * 3);
    stbi_image_free(data);
    return true;
  }
  /// The pixel at column x, row y (rows from the top).
  std::array<int, 3> at(int x, int y) const {
    size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline std::string Describe(std::array<int, 3> c) {
  return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

}  // namespace recess::testing
