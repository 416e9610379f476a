#include "platform/physics/broadphase.h"

#include <algorithm>
#include <cmath>

namespace recess {
namespace {

float Axis(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

bool Less(int32_t sa, float ka, uint32_t ia, int32_t sb, float kb, uint32_t ib) {
  if (sa != sb) return sa < sb;
  if (ka != kb) return ka < kb;
  return ia < ib;
}

}  // namespace

// Picks the axes (on a fresh start), the strip width, and sorts the entries. `centres` and
// `halves` describe each entry's box.
void SweepAndPrune::Prepare(size_t n, std::span<const Vec3> centres, std::span<const Vec3> halves) {
  const bool fresh = entries_.size() != n;
  if (fresh) {
    // Sweep along the widest spread of centres, cut strips along the next widest.
    double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) {
        double v = Axis(centres[i], k);
        sum[k] += v;
        sq[k] += v * v;
      }
    }
    double count = n ? double(n) : 1.0, var[3];
    for (int k = 0; k < 3; ++k) var[k] = sq[k] / count - (sum[k] / count) * (sum[k] / count);
    // Ties keep the lower axis, so the choice is the same on every run.
    int first = 0;
    for (int k = 1; k < 3; ++k)
      if (var[k] > var[first] + 1e-12) first = k;
    int second = first == 0 ? 1 : 0;
    for (int k = 0; k < 3; ++k)
      if (k != first && var[k] > var[second] + 1e-12) second = k;
    sweepAxis_ = first;
    stripAxis_ = second;
  }
  float maxStrip = 0, maxSweep = 0;
  for (size_t i = 0; i < n; ++i) {
    maxStrip = std::max(maxStrip, 2 * Axis(halves[i], stripAxis_));
    maxSweep = std::max(maxSweep, 2 * Axis(halves[i], sweepAxis_));
  }
  maxSweepExtent_ = maxSweep;
  // A power of two: the strips stay put while sizes change a little, and so does the order.
  float width = maxStrip > 0 ? std::exp2(std::ceil(std::log2(maxStrip))) : 1.0f;
  if (width < maxStrip) width *= 2;
  stripWidth_ = width;
  const int sa = sweepAxis_, ta = stripAxis_;
  auto strip = [&](size_t i) {
    double s = std::floor(double(Axis(centres[i], ta)) / width);
    return int32_t(std::clamp(s, -1073741824.0, 1073741824.0));
  };
  auto key = [&](size_t i) { return Axis(centres[i], sa) - Axis(halves[i], sa); };
  auto less = [](const Entry& a, const Entry& b) { return Less(a.strip, a.key, a.id, b.strip, b.key, b.id); };
  if (fresh) {
    entries_.resize(n);
    for (size_t i = 0; i < n; ++i) entries_[i] = {strip(i), key(i), uint32_t(i)};
    std::sort(entries_.begin(), entries_.end(), less);
  } else {
    for (Entry& e : entries_) {
      e.strip = strip(e.id);
      e.key = key(e.id);
    }
    // Insertion sort, linear on the nearly sorted order of the previous step. A big shake-up
    // (teleports, a new scene) makes it give up and sort the rest at once.
    size_t moves = 0;
    const size_t budget = 32 * n + 64;
    for (size_t i = 1; i < n; ++i) {
      Entry e = entries_[i];
      size_t j = i;
      while (j > 0 && less(e, entries_[j - 1])) {
        entries_[j] = entries_[j - 1];
        --j;
      }
      entries_[j] = e;
      moves += i - j;
      if (moves > budget) {
        std::sort(entries_.begin(), entries_.end(), less);
        break;
      }
    }
  }
  lo_.resize(n);
  hi_.resize(n);
  strip_.resize(n);
  id_.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const Entry& e = entries_[k];
    float c = Axis(centres[e.id], sa), h = Axis(halves[e.id], sa);
    id_[k] = e.id;
    strip_[k] = e.strip;
    lo_[k] = e.key;
    // A hair wider than the entry, so rounding in the bound never drops a pair that the
    // exact test accepts.
    hi_[k] = (c + h) + 1e-6f * (std::fabs(c) + h);
  }
}

template <class Test>
void SweepAndPrune::Sweep(std::vector<IndexPair>& out, Test&& test) {
  const size_t n = id_.size();
  auto emit = [&](size_t k, size_t m) {
    uint32_t p = id_[k], q = id_[m];
    out.push_back(p < q ? IndexPair{p, q} : IndexPair{q, p});
  };
  size_t run = 0;
  while (run < n) {
    size_t runEnd = run + 1;
    while (runEnd < n && strip_[runEnd] == strip_[run]) ++runEnd;
    size_t next = runEnd, nextEnd = runEnd;
    if (next < n && strip_[next] == strip_[run] + 1)
      while (nextEnd < n && strip_[nextEnd] == strip_[next]) ++nextEnd;
    size_t window = next;
    for (size_t k = run; k < runEnd; ++k) {
      const float end = hi_[k];
      for (size_t m = k + 1; m < runEnd && lo_[m] <= end; ++m)
        if (test(k, m)) emit(k, m);
      // The next strip: entries that start no earlier than this one's start less the widest
      // entry may still reach it. Starts only grow along the run, so the window only advances.
      const float from = lo_[k] - maxSweepExtent_ - 1e-6f * (std::fabs(lo_[k]) + maxSweepExtent_);
      while (window < nextEnd && lo_[window] < from) ++window;
      for (size_t m = window; m < nextEnd && lo_[m] <= end; ++m)
        if (test(k, m)) emit(k, m);
    }
    run = runEnd;
  }
}

void SweepAndPrune::FindPairs(std::span<const Aabb> boxes, std::vector<IndexPair>& out) {
  out.clear();
  const size_t n = boxes.size();
  centres_.resize(n);
  halves_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    centres_[i] = (boxes[i].min + boxes[i].max) * 0.5f;
    halves_[i] = (boxes[i].max - boxes[i].min) * 0.5f;
  }
  Prepare(n, centres_, halves_);
  boxes_.resize(n);
  for (size_t k = 0; k < n; ++k) boxes_[k] = boxes[id_[k]];
  Sweep(out, [&](size_t k, size_t m) { return boxes_[k].Overlaps(boxes_[m]); });
}

void SweepAndPrune::FindSpherePairs(std::span<const Vec3> centres, std::span<const float> radii,
                                    std::vector<IndexPair>& out) {
  out.clear();
  const size_t n = std::min(centres.size(), radii.size());
  halves_.resize(n);
  for (size_t i = 0; i < n; ++i) halves_[i] = {radii[i], radii[i], radii[i]};
  Prepare(n, centres.first(n), halves_);
  centres_.resize(n);
  radii_.resize(n);
  for (size_t k = 0; k < n; ++k) {
    centres_[k] = centres[id_[k]];
    radii_[k] = radii[id_[k]];
  }
  Sweep(out, [&](size_t k, size_t m) { return SpheresOverlap(centres_[k], radii_[k], centres_[m], radii_[m]); });
}

}  // namespace recess
