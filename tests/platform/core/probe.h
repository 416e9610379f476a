#pragma once
// A component that writes every callback it receives into a shared journal.

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess::test {

struct Journal {
  std::vector<std::string> lines;
  void Add(std::string s) { lines.push_back(std::move(s)); }
  bool Has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
  size_t Count(const std::string& s) const { return static_cast<size_t>(std::count(lines.begin(), lines.end(), s)); }
  /// Index of the first line equal to s, or -1.
  long IndexOf(const std::string& s) const {
    auto it = std::find(lines.begin(), lines.end(), s);
    return it == lines.end() ? -1 : it - lines.begin();
  }
};

class Probe : public ComponentOf<Probe> {
 public:
  static constexpr std::string_view kTypeName = "Probe";
  Journal* journal = nullptr;
  std::string label = "p";
  int updates = 0;
  int fixedUpdates = 0;

  void Awake() override { Log("awake"); }
  void OnEnable() override { Log("enable"); }
  void Start() override { Log("start"); }
  void Update() override {
    ++updates;
    Log("update");
  }
  void FixedUpdate() override { ++fixedUpdates; }
  void LateUpdate() override { Log("late"); }
  void OnDisable() override { Log("disable"); }
  void OnDestroy() override { Log("destroy"); }

 private:
  void Log(const char* what) {
    if (journal) journal->Add(label + ":" + what);
  }
};

/// Adds a probe whose journal is set before it can wake (objects created inside a batch).
inline Probe* AddProbe(World& w, SceneObject& o, Journal& j, std::string label) {
  w.BeginBatch();
  auto* p = o.AddComponent<Probe>();
  p->journal = &j;
  p->label = std::move(label);
  w.EndBatch();
  return p;
}

}  // namespace recess::test
