#pragma once
// How many bytes this test program holds through operator new, now and at its worst, so a test
// can bound what one step needed. allocation_counter.cpp replaces the global operators for the
// whole program; the figures are the sizes asked for, so they are the same on every run.

#include <cstddef>

namespace recess::testing {

/// Bytes allocated through operator new and not yet deleted, over the whole program.
size_t LiveBytes();

/// The most bytes live at once since it started, on top of what was live then.
class PeakBytes {
 public:
  PeakBytes();
  size_t Above() const;

 private:
  size_t start_;
};

}  // namespace recess::testing
