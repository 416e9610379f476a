#pragma once
// A decorative mover: eases towards each of its points in turn, for ever, turning towards the
// matching orientation on the way. Each step covers 1% of what remains, whatever the frame
// time, so it slows as it nears a point; `accuracy` (a squared distance) says when a point
// counts as reached. Points and orientations wrap at their own lengths.

#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace recess {

class Move : public ComponentOf<Move> {
 public:
  static constexpr std::string_view kTypeName = "Move";
  /// Share of the remaining distance and turn covered each frame.
  static constexpr float kFactor = 0.01f;

  std::vector<Vec3> points;   ///< world positions
  std::vector<Vec3> orients;  ///< Euler angles, degrees
  float accuracy = 0;         ///< compared with the squared distance

  /// True when a and b are closer than the square root of `accuracy`.
  bool V3Equal(Vec3 a, Vec3 b) const { return (a - b).SqrLength() < accuracy; }

  int pointIndex() const { return indexp; }
  int orientIndex() const { return indexo; }

  void Start() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "points", points);
    Field(v, "orients", orients);
    Field(v, "accuracy", accuracy);
  }

 private:
  Vec3 currentPosiition;
  Vec3 targetPos;
  Vec3 targetOr;
  int indexp = 0;
  int indexo = 0;
  LogOnce noPoints_, noOrients_;
};

}  // namespace recess
