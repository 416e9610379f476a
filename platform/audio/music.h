#pragma once
// The music object's director: every frame it asks the game which mood it is in (menu, school,
// fight, race, finale...) and, when that changes, switches the object's AudioSource to the
// mood's piece; the mixer fades from one piece to the next. It also keeps the source's volume
// at the music item's own volume times the player's music volume, so a slider is heard at once.
//
// A piece the game stopped itself (the music stops at a win) stays stopped for the rest of that
// run, whatever the mood does, until the game says a new run has begun.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess {

/// What the game wants to hear: a mood, within one run of play (a level, the menu).
struct MusicChoice {
  std::string mood;  ///< empty: no music
  ObjectId run{};    ///< changes when a new run starts (a scene's level controller)
  bool operator==(const MusicChoice&) const = default;
};

/// Per world: where the director asks its questions. Unset: no mood, full volume.
struct MusicRules {
  std::function<MusicChoice()> choose;
  std::function<float()> volume;  ///< the player's music volume, 0 to 1
};

class MusicDirector : public ComponentOf<MusicDirector> {
 public:
  static constexpr std::string_view kTypeName = "MusicDirector";
  struct Piece {
    std::string mood, clip;
    void Fields(FieldVisitor& v) {
      Field(v, "mood", mood);
      Field(v, "clip", clip);
    }
  };
  std::vector<Piece> pieces;
  /// The piece's own level under the player's volume.
  float volume = 1;

  static MusicRules& Rules(World& w);
  /// The piece for a mood; empty when the mood has none.
  std::string_view ClipFor(std::string_view mood) const;
  const MusicChoice& current() const { return last_; }

  void Start() override { Follow(); }
  void LateUpdate() override { Follow(); }
  void VisitFields(FieldVisitor& v) override {
    Field(v, "pieces", pieces);
    Field(v, "volume", volume);
  }

 private:
  void Follow();
  MusicChoice last_;
  bool started_ = false;    ///< a piece was started in this run
  bool silenced_ = false;  ///< someone else stopped it in this run
};

}  // namespace recess
