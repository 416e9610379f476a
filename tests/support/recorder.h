/*
 * Lets a test check which operations were called on which object, with what argument and in what
 * order: each operation becomes one line of text in a list owned by the test.
 */
#pragma once
// A component whose operations, called by name, write what they got into a shared list.

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess::test {

class Recorder : public ComponentOf<Recorder> {
 public:
  static constexpr std::string_view kTypeName = "Recorder";
  // Not owned; the list must outlive the calls. While it is null, calls are dropped silently.
  std::vector<std::string>* out = nullptr;

  void Bump() { Add("bump"); }
  void Note(std::string s) { Add("note:" + s); }
  void Count(int i) { Add("int:" + std::to_string(i)); }
  // std::to_string prints six decimals, so 0.5 is recorded as "float:0.500000".
  void Level(float f) { Add("float:" + std::to_string(f)); }
  void Flag(bool b) { Add(b ? "bool:true" : "bool:false"); }

  static void DescribeOps(OpTable<Recorder>& t) {
    t.Op("Bump", &Recorder::Bump).Op("Note", &Recorder::Note).Op("Count", &Recorder::Count);
    t.Op("Level", &Recorder::Level).Op("Flag", &Recorder::Flag);
  }

 private:
  void Add(std::string s) {
    // On an object named "Door", Count(3) adds "Door:int:3".
    if (out) out->push_back(gameObject().name() + ":" + s);
  }
};

inline Recorder* AddRecorder(SceneObject& o, std::vector<std::string>& out) {
  auto* r = o.AddComponent<Recorder>();
  r->out = &out;
  return r;
}

}  // namespace recess::test
