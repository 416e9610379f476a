/*
 * Hands out the small numbers for types and lookups, grows a per-thread lookup table, and runs
 * component operations by name. SendMessage goes through the components of an object; the type of
 * each finds the name in its operation map, and the stored function converts the argument. The
 * registry maps names to type descriptions it does not own.
 */
#include "platform/core/registry.h"

#include <algorithm>
#include <atomic>

namespace recess {

int detail::NextTypeIndex() {
  static std::atomic<int> next{0};
  return next++;
}

int detail::NextLookupIndex() {
  static std::atomic<int> next{0};
  return next++;
}

int Component::TypeIndexOf(const Component& c) { return c.Type().index; }

namespace {
// Owns the cells of this thread's lookup table; grown with headroom, so it moves rarely.
thread_local std::vector<int8_t> lookupCells;
}  // namespace

// New cells hold -1. The returned reference lasts only until the next growth on this thread. With
// no rows or columns yet, asking for row 3, column 20 makes 20 rows and 37 columns.
int8_t& detail::GrowLookupTable(int row, int column) {
  LookupTable& t = lookupTable;
  const int rows = std::max(t.rows, row + 1 + 16), columns = std::max(t.columns, column + 1 + 16);
  std::vector<int8_t> cells(static_cast<size_t>(rows) * static_cast<size_t>(columns), int8_t{-1});
  // Copied cell by cell because a wider table changes where each row starts.
  for (int r = 0; r < t.rows; ++r)
    for (int c = 0; c < t.columns; ++c)
      cells[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] =
          lookupCells[static_cast<size_t>(r) * static_cast<size_t>(t.columns) + static_cast<size_t>(c)];
  lookupCells = std::move(cells);
  t = {lookupCells.data(), rows, columns};
  return lookupCells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)];
}

bool ComponentType::Call(Component& c, std::string_view op, const OpArg& arg) const {
  auto it = ops.find(op);
  if (it == ops.end()) return false;
  return it->second(c, arg);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

// The map is ordered, so the types come out sorted by name.
std::vector<const ComponentType*> ComponentRegistry::All() const {
  std::vector<const ComponentType*> out;
  for (auto& [_, t] : byName_) out.push_back(t);
  return out;
}

int SendMessage(SceneObject& obj, std::string_view op, const OpArg& arg) {
  int taken = 0;
  // Snapshot: an operation may add components.
  std::vector<Component*> comps;
  for (auto& c : obj.components()) comps.push_back(c.get());
  for (Component* c : comps)
    if (c->Type().Call(*c, op, arg)) ++taken;
  return taken;
}

ComponentRegistry& Components() {
  static ComponentRegistry registry;
  return registry;
}

}  // namespace recess
