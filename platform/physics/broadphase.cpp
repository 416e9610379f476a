#include "platform/physics/broadphase.h"

#include "platform/core/assert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace recess {
namespace {

float Axis(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Below this many entries one cell for all is as good as any.
constexpr size_t kFewForCells = 16;
// An entry wider across the sweep than this many times the mean is set apart.
constexpr double kBigTimesMean = 8;
// The cell row of the entries set apart: beyond every real cell, which stays within +-2^30.
constexpr int32_t kBigCell = INT32_MAX;

struct Aabb1 {
  float lo, hi;
};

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
void SweepAndPrune::Prepare(size_t n, std::span<const Vec3> centres, std::span<const Vec3> halves,
                            std::span<const uint8_t> marks) {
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
  const int sa = sweepAxis_, aa = axisA_, ab = axisB_;
  // An entry far larger than the others across the sweep (a trigger round a whole yard, a
  // floor) would make every cell as large as itself: it is set apart and tested against all
  // the others, which it may overlap anyway, and the cells fit the rest.
  auto across = [&](size_t i) { return 2 * std::max(Axis(halves[i], aa), Axis(halves[i], ab)); };
  double sumAcross = 0;
  for (size_t i = 0; i < n; ++i) sumAcross += across(i);
  const float bigFrom = n >= kFewForCells ? float(kBigTimesMean * sumAcross / double(n)) : INFINITY;
  float maxA = 0, maxB = 0, maxSweep = 0;
  for (size_t i = 0; i < n; ++i) {
    maxSweep = std::max(maxSweep, 2 * Axis(halves[i], sa));
    if (across(i) > bigFrom) continue;
    maxA = std::max(maxA, 2 * Axis(halves[i], aa));
    maxB = std::max(maxB, 2 * Axis(halves[i], ab));
  }
  maxSweepExtent_ = maxSweep;
  const float widthA = CellWidth(maxA), widthB = CellWidth(maxB);
  // Each entry placed in the order of the input, which is read once and in sequence; the kept
  // order then takes its entries from here.
  placed_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    Entry& e = placed_[i];
    const bool big = across(i) > bigFrom;
    const float c = Axis(centres[i], sa), h = Axis(halves[i], sa);
    e.cellA = big ? kBigCell : CellOf(Axis(centres[i], aa), widthA);
    e.cellB = big ? 0 : CellOf(Axis(centres[i], ab), widthB);
    e.marked = !marks.empty() && marks[i] != 0;
    e.key = c - h;
    // A hair wider than the entry, so rounding in the bound never drops a pair that the
    // exact test accepts.
    e.hi = (c + h) + 1e-6f * (std::fabs(c) + h);
    e.id = uint32_t(i);
  }
  auto less = [](const Entry& x, const Entry& y) {
    if (x.cellA != y.cellA) return x.cellA < y.cellA;
    if (x.cellB != y.cellB) return x.cellB < y.cellB;
    if (x.marked != y.marked) return x.marked < y.marked;
    if (x.key != y.key) return x.key < y.key;
    return x.id < y.id;
  };
  if (fresh) {
    entries_ = placed_;
    std::sort(entries_.begin(), entries_.end(), less);
  } else {
    for (Entry& e : entries_) e = placed_[e.id];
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
  marked_.resize(n);
  cells_.clear();
  for (size_t k = 0; k < n; ++k) {
    const Entry& e = entries_[k];
    id_[k] = e.id;
    lo_[k] = e.key;
    hi_[k] = e.hi;
    marked_[k] = e.marked;
    if (cells_.empty() || cells_.back().a != e.cellA || cells_.back().b != e.cellB)
      cells_.push_back({e.cellA, e.cellB, uint32_t(k), uint32_t(k), uint32_t(k)});
    Cell& cell = cells_.back();
    cell.end = uint32_t(k + 1);
    if (!e.marked) cell.split = uint32_t(k + 1);  // plain entries sort first within a cell
  }
}

template <class Test>
void SweepAndPrune::Sweep(std::vector<IndexPair>& out, bool plainPairs, Test&& test) {
  auto emit = [&](size_t k, size_t m) {
    uint32_t p = id_[k], q = id_[m];
    out.push_back(p < q ? IndexPair{p, q} : IndexPair{q, p});
  };
  // Pairs within entries [b, e) of the sorted order.
  auto within = [&](size_t b, size_t e) {
    for (size_t k = b; k < e; ++k)
      for (size_t m = k + 1; m < e && lo_[m] <= hi_[k]; ++m)
        if (test(k, m)) emit(k, m);
  };
  // Pairs of an entry of [b, e) with one of [c, d): those of [c, d) that start no earlier than
  // the entry's start less the widest entry may still reach it. Starts only grow along [b, e),
  // so the window only advances.
  auto across = [&](size_t b, size_t e, size_t c, size_t d) {
    if (b == e || c == d) return;
    size_t w = c;
    for (size_t k = b; k < e; ++k) {
      const float from = lo_[k] - maxSweepExtent_ - 1e-6f * (std::fabs(lo_[k]) + maxSweepExtent_);
      while (w < d && lo_[w] < from) ++w;
      for (size_t m = w; m < d && lo_[m] <= hi_[k]; ++m)
        if (test(k, m)) emit(k, m);
    }
  };
  auto before = [](const Cell& c, int32_t a, int32_t b) { return c.a != a ? c.a < a : c.b < b; };
  const size_t cellCount = cells_.size();
  size_t above = 0;  // the first cell at or after (a + 1, b - 1); only moves forward
  for (size_t r = 0; r < cellCount; ++r) {
    const Cell& cell = cells_[r];
    if (cell.a == kBigCell) {
      // The large entries sort last: each meets every entry before them and the large after it.
      for (size_t k = cell.begin; k < cell.end; ++k) {
        auto meets = [&](size_t m) {
          return (plainPairs || marked_[k] || marked_[m]) && lo_[m] <= hi_[k] && lo_[k] <= hi_[m] && test(k, m);
        };
        for (size_t m = 0; m < cell.begin; ++m)
          if (meets(m)) emit(k, m);
        for (size_t m = k + 1; m < cell.end; ++m)
          if (meets(m)) emit(k, m);
      }
      continue;
    }
    // Plain entries [begin, split), marked ones [split, end). Pairs of two plain entries only
    // when asked for.
    if (plainPairs) within(cell.begin, cell.split);
    within(cell.split, cell.end);
    across(cell.split, cell.end, cell.begin, cell.split);
    // The neighbours that see this cell from no side of theirs: (a, b + 1) and the three cells
    // of row a + 1 beside it.
    const Cell* near[4];
    size_t nearCount = 0;
    if (r + 1 < cellCount && cells_[r + 1].a == cell.a && cells_[r + 1].b == cell.b + 1) near[nearCount++] = &cells_[r + 1];
    while (above < cellCount && before(cells_[above], cell.a + 1, cell.b - 1)) ++above;
    for (size_t q = above; q < cellCount && q < above + 3 && cells_[q].a == cell.a + 1 && cells_[q].b <= cell.b + 1; ++q)
      near[nearCount++] = &cells_[q];
    for (size_t i = 0; i < nearCount; ++i) {
      const Cell& other = *near[i];
      // Each part of a cell is in order of its starts; the two parts together are not.
      across(cell.split, cell.end, other.begin, other.split);
      across(cell.split, cell.end, other.split, other.end);
      across(cell.begin, cell.split, other.split, other.end);
      if (plainPairs) across(cell.begin, cell.split, other.begin, other.split);
    }
  }
}

void SweepAndPrune::FindPairs(std::span<const Aabb> boxes, std::vector<IndexPair>& out,
                              std::span<const uint8_t> marks) {
  out.clear();
  const size_t n = boxes.size();
  RECESS_ASSERT(marks.empty() || marks.size() == n, "one mark per box, or none");
  if (marks.size() != n) marks = {};
  centres_.resize(n);
  halves_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    centres_[i] = (boxes[i].min + boxes[i].max) * 0.5f;
    halves_[i] = (boxes[i].max - boxes[i].min) * 0.5f;
  }
  Prepare(n, centres_, halves_, marks);
  boxes_.resize(n);
  for (size_t k = 0; k < n; ++k) boxes_[k] = boxes[id_[k]];
  Sweep(out, marks.empty(), [&](size_t k, size_t m) { return boxes_[k].Overlaps(boxes_[m]); });
}

void SweepAndPrune::FindSpherePairs(std::span<const Vec3> centres, std::span<const float> radii,
                                    std::vector<IndexPair>& out) {
  out.clear();
  const size_t n = std::min(centres.size(), radii.size());
  halves_.resize(n);
  for (size_t i = 0; i < n; ++i) halves_[i] = {radii[i], radii[i], radii[i]};
  Prepare(n, centres.first(n), halves_, {});
  centres_.resize(n);
  radii_.resize(n);
  for (size_t k = 0; k < n; ++k) {
    centres_[k] = centres[id_[k]];
    radii_[k] = radii[id_[k]];
  }
  Sweep(out, true, [&](size_t k, size_t m) { return SpheresOverlap(centres_[k], radii_[k], centres_[m], radii_[m]); });
}

}  // namespace recess
