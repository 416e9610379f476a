#include "platform/physics/broadphase.h"

#include <algorithm>
#include <cmath>

namespace recess {
namespace {

float Axis(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The cell a coordinate falls in, for cells `width` wide, kept far inside int32.
int32_t CellOf(float v, float width) {
  double c = std::floor(double(v) / width);
  return int32_t(std::clamp(c, -1073741824.0, 1073741824.0));
}

// A power of two at least `extent`: cells stay put while sizes change a little, and so does
// the order.
float CellWidth(float extent) {
  float width = extent > 0 ? std::exp2(std::ceil(std::log2(extent))) : 1.0f;
  if (width < extent) width *= 2;
  return width;
}

}  // namespace

// Picks the axes (on a fresh start), the cell widths, and sorts the entries. `centres` and
// `halves` describe each entry's box.
void SweepAndPrune::Prepare(size_t n, std::span<const Vec3> centres, std::span<const Vec3> halves) {
  const bool fresh = entries_.size() != n;
  if (fresh) {
    // Sweep along the widest spread of centres; the cells cut the other two.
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
    sweepAxis_ = first;
    axisA_ = first == 0 ? 1 : 0;
    axisB_ = 3 - first - axisA_;
  }
  float maxA = 0, maxB = 0, maxSweep = 0;
  for (size_t i = 0; i < n; ++i) {
    maxA = std::max(maxA, 2 * Axis(halves[i], axisA_));
    maxB = std::max(maxB, 2 * Axis(halves[i], axisB_));
    maxSweep = std::max(maxSweep, 2 * Axis(halves[i], sweepAxis_));
  }
  maxSweepExtent_ = maxSweep;
  const float widthA = CellWidth(maxA), widthB = CellWidth(maxB);
  const int sa = sweepAxis_, aa = axisA_, ab = axisB_;
  auto key = [&](size_t i) { return Axis(centres[i], sa) - Axis(halves[i], sa); };
  auto place = [&](Entry& e) {
    e.cellA = CellOf(Axis(centres[e.id], aa), widthA);
    e.cellB = CellOf(Axis(centres[e.id], ab), widthB);
    e.key = key(e.id);
  };
  auto less = [](const Entry& x, const Entry& y) {
    if (x.cellA != y.cellA) return x.cellA < y.cellA;
    if (x.cellB != y.cellB) return x.cellB < y.cellB;
    if (x.key != y.key) return x.key < y.key;
    return x.id < y.id;
  };
  if (fresh) {
    entries_.resize(n);
    for (size_t i = 0; i < n; ++i) {
      entries_[i].id = uint32_t(i);
      place(entries_[i]);
    }
    std::sort(entries_.begin(), entries_.end(), less);
  } else {
    for (Entry& e : entries_) place(e);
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
  id_.resize(n);
  runs_.clear();
  for (size_t k = 0; k < n; ++k) {
    const Entry& e = entries_[k];
    float c = Axis(centres[e.id], sa), h = Axis(halves[e.id], sa);
    id_[k] = e.id;
    lo_[k] = e.key;
    // A hair wider than the entry, so rounding in the bound never drops a pair that the
    // exact test accepts.
    hi_[k] = (c + h) + 1e-6f * (std::fabs(c) + h);
    if (runs_.empty() || runs_.back().a != e.cellA || runs_.back().b != e.cellB)
      runs_.push_back({e.cellA, e.cellB, uint32_t(k), uint32_t(k)});
    runs_.back().end = uint32_t(k + 1);
  }
}

template <class Test>
void SweepAndPrune::Sweep(std::vector<IndexPair>& out, Test&& test) {
  auto emit = [&](size_t k, size_t m) {
    uint32_t p = id_[k], q = id_[m];
    out.push_back(p < q ? IndexPair{p, q} : IndexPair{q, p});
  };
  auto before = [](const Run& r, int32_t a, int32_t b) { return r.a != a ? r.a < a : r.b < b; };
  const size_t runCount = runs_.size();
  size_t above = 0;  // the first run at or after (a + 1, b - 1); only moves forward
  for (size_t r = 0; r < runCount; ++r) {
    const Run& run = runs_[r];
    // The neighbours that see this cell from no side of theirs: (a, b + 1) and the three cells
    // of row a + 1 beside it. Each is a run of the sorted order, or absent.
    const Run* near[4];
    size_t nearCount = 0;
    if (r + 1 < runCount && runs_[r + 1].a == run.a && runs_[r + 1].b == run.b + 1) near[nearCount++] = &runs_[r + 1];
    while (above < runCount && before(runs_[above], run.a + 1, run.b - 1)) ++above;
    for (size_t q = above; q < runCount && q < above + 3 && runs_[q].a == run.a + 1 && runs_[q].b <= run.b + 1; ++q)
      near[nearCount++] = &runs_[q];
    size_t window[4];
    for (size_t i = 0; i < nearCount; ++i) window[i] = near[i]->begin;
    for (size_t k = run.begin; k < run.end; ++k) {
      const float end = hi_[k];
      for (size_t m = k + 1; m < run.end && lo_[m] <= end; ++m)
        if (test(k, m)) emit(k, m);
      // A neighbour's entries that start no earlier than this one's start less the widest
      // entry may still reach it. Starts only grow along the run, so each window only advances.
      const float from = lo_[k] - maxSweepExtent_ - 1e-6f * (std::fabs(lo_[k]) + maxSweepExtent_);
      for (size_t i = 0; i < nearCount; ++i) {
        const size_t last = near[i]->end;
        size_t& w = window[i];
        while (w < last && lo_[w] < from) ++w;
        for (size_t m = w; m < last && lo_[m] <= end; ++m)
          if (test(k, m)) emit(k, m);
      }
    }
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
