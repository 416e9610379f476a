#include "app/trace.h"

#include <nlohmann/json.hpp>

namespace recess {

void TraceWriter::Attach(World& world) {
  world.AddEventListener([this, &world](const EngineEvent& e) {
    // Replays and other machines must give the same trace; when the writer hands a save on
    // depends on the disk.
    if (e.kind == EventKind::StoreWrite) return;
    nlohmann::json j;
    j["frame"] = world.time().frameCount();
    j["time"] = world.time().time();
    j["event"] = ToString(e.kind);
    if (e.kind == EventKind::LevelOutcome) j["text"] = ToString(e.outcome);
    else if (!e.text.empty()) j["text"] = e.text;
    if (e.kind == EventKind::CurrencyChange || e.kind == EventKind::LevelOutcome) j["value"] = e.value;
    // Invalid UTF-8 in a log line must not stop the trace.
    out_ << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
  });
}

}  // namespace recess
