/*
 * Supplies component types for the tests, a fixture holding a World and its SceneLoader, and a
 * folder on disk to load from. Components list their fields in VisitFields, and the names given
 * there are the keys used in the JSON. RegisterTestComponents() has to run before a text naming
 * these types is loaded; SceneTest does so in SetUp, plain tests call it themselves.
 */
#pragma once
// Small component types covering every field kind, and a temporary content folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/scene_io/scene_io.h"

namespace recess {

enum class Mood { Calm, Angry, Asleep };
template <>
struct EnumNames<Mood> {
  // Order is the only link between name and value: "Asleep" is at index 2, as is Mood::Asleep.
  // Change both lists together.
  static constexpr std::array<std::string_view, 3> names{"Calm", "Angry", "Asleep"};
};

namespace test {

// A record rather than a component: Fields() lets it be nested in a field or in a vector of them.
struct Waypoint {
  Vec3 at;
  float wait = 0;
  Ref<SceneObject> marker;
  void Fields(FieldVisitor& v) {
    Field(v, "at", at);
    Field(v, "wait", wait);
    Field(v, "marker", marker);
  }
};

class Gun;

class Mover : public ComponentOf<Mover> {
 public:
  static constexpr std::string_view kTypeName = "TestMover";
  // Shared by all worlds in the process, so it must be zeroed before a test counts on it.
  static inline int awakes = 0;

  bool loop = false;
  int laps = 1;
  float speed = 2.5f;
  std::string label = "mover";
  Vec3 offset;
  Color tint;
  Mood mood = Mood::Calm;
  Ref<SceneObject> target;
  Ref<Gun> gun;
  Ref<SceneObject> spawn;  ///< a template
  std::vector<int> steps;
  // std::vector<bool> hands out proxies instead of bool&, so its elements cannot be visited like
  // those of steps.
  std::vector<bool> flags;
  std::vector<Waypoint> route;
  Waypoint home;

  // What Awake saw: fields and references must be in place before anything wakes.
  float speedAtAwake = -1;
  bool targetAtAwake = false;

  void Awake() override {
    ++awakes;
    speedAtAwake = speed;
    targetAtAwake = static_cast<bool>(target);
  }
  // The unknown-field error lists names in this order, and a broken-file case expects it to start
  // with loop, laps, speed.
  void VisitFields(FieldVisitor& v) override {
    Field(v, "loop", loop);
    Field(v, "laps", laps);
    Field(v, "speed", speed);
    Field(v, "label", label);
    Field(v, "offset", offset);
    Field(v, "tint", tint);
    Field(v, "mood", mood);
    Field(v, "target", target);
    Field(v, "gun", gun);
    Field(v, "spawn", spawn);
    Field(v, "steps", steps);
    Field(v, "flags", flags);
    Field(v, "route", route);
    Field(v, "home", home);
  }
};

class Gun : public ComponentOf<Gun> {
 public:
  static constexpr std::string_view kTypeName = "TestGun";
  int ammo = 6;
  Ref<Mover> owner;
  std::vector<Ref<SceneObject>> muzzles;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "ammo", ammo);
    Field(v, "owner", owner);
    Field(v, "muzzles", muzzles);
  }
};

/// No fields at all.
class Marker : public ComponentOf<Marker> {
 public:
  static constexpr std::string_view kTypeName = "TestMarker";
};

inline void RegisterTestComponents() {
  Components().Register<Mover>();
  Components().Register<Gun>();
  Components().Register<Marker>();
}

/// A quiet world with the test types registered.
struct SceneTest : ::testing::Test {
  World w;
  // Initialised from w, so it must stay declared after it.
  SceneLoader& loader = w.Get<SceneLoader>();
  void SetUp() override {
    RegisterTestComponents();
    w.log().SetEcho(false);
    Mover::awakes = 0;
  }
};

/// A folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> n{0};
    // The process id keeps parallel runs apart, the counter keeps folders within one run apart.
    path_ = std::filesystem::temp_directory_path() /
            ("recess-scene-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // The error_code overload does not throw on a failed removal, which would end the program from a
  // destructor.
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& relative, const std::string& text) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace test
}  // namespace recess
