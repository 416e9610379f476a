#pragma once
// Short, stable names for value-parameterised tests: GoogleTest otherwise prints a parameter
// struct as a dump of its bytes, addresses included, which changes from build to build.

#include <cctype>
#include <string>
#include <string_view>

namespace recess::test_names {

/// `text` with every character that may not appear in a test name replaced by '_'.
inline std::string ParamName(std::string_view text) {
  std::string name;
  for (char ch : text) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name.empty() ? std::string("empty") : name;
}

/// A number as a test name piece: "-89.7" reads "m89_7".
inline std::string NumberName(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  std::string out;
  for (char ch : s) out += ch == '-' ? 'm' : ch == '.' ? '_' : ch;
  return out;
}

}  // namespace recess::test_names
