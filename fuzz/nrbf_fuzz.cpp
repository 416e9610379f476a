// Feeds arbitrary bytes to the MS-NRBF reader and the LevelData.dat reader.
// Beyond not crashing, what is accepted must hold together: every reference
// names an object, and a LevelData that loads writes back to the same record.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/nrbf/level_data_file.h"
#include "platform/nrbf/nrbf.h"

namespace {

using namespace recess::nrbf;

void CheckResolved(const Graph& graph, const std::vector<Value>& values) {
  for (const Value& value : values) {
    if (const auto* ref = std::get_if<Reference>(&value)) {
      if (!graph.Find(ref->id)) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  ReadOptions options;
  options.maxValues = 1 << 16;
  const ReadResult read = Read(bytes, options);
  if (read) {
    const Graph& graph = *read.graph;
    if (!graph.Root()) __builtin_trap();
    for (const auto& [id, object] : graph.objects) {
      if (const auto* cls = std::get_if<ClassObject>(&object)) {
        if (cls->members.size() != cls->metadata->info.memberNames.size()) __builtin_trap();
        CheckResolved(graph, cls->members);
      } else if (const auto* array = std::get_if<ArrayObject>(&object)) {
        // Primitive arrays keep their values typed, never as Values too.
        if (array->IsPrimitive() && !array->elements.empty()) __builtin_trap();
        CheckResolved(graph, array->elements);
      }
    }
  } else if (read.error.empty()) {
    __builtin_trap();
  }

  const LevelDataResult level = ReadLevelData(bytes);
  if (level) {
    const LevelDataResult again = ReadLevelData(WriteLevelData(*level.record));
    if (!again || !(*again.record == *level.record)) __builtin_trap();
    if (LevelDataToJson(*level.record).empty()) __builtin_trap();
  } else if (level.error.empty()) {
    __builtin_trap();
  }
  return 0;
}
