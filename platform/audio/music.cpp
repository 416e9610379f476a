/*
 * Follow runs at Start and on each LateUpdate: it sets the source's volume first, then compares
 * the game's choice with last_ and switches pieces only on a change.
 */
#include "platform/audio/music.h"

#include <algorithm>

#include "platform/audio/audio.h"

namespace recess {

namespace {
struct RulesHolder : Subsystem {
  explicit RulesHolder(World&) {}
  MusicRules rules;
};
}  // namespace

MusicRules& MusicDirector::Rules(World& w) { return w.Get<RulesHolder>().rules; }

std::string_view MusicDirector::ClipFor(std::string_view mood) const {
  for (const Piece& p : pieces)
    if (p.mood == mood) return p.clip;
  return {};
}

void MusicDirector::Follow() {
  AudioSource* source = GetComponent<AudioSource>();
  if (!source) return;
  const MusicRules& rules = Rules(world());
  float player = rules.volume ? std::clamp(rules.volume(), 0.0f, 1.0f) : 1.0f;
  if (!(player >= 0)) player = 0;  // NaN
  source->SetVolume(volume * player);

  MusicChoice want = rules.choose ? rules.choose() : MusicChoice{};
  if (want.run != last_.run) started_ = silenced_ = false;
  // Tested ahead of the unchanged-choice return, so an outside stop is noticed even while the mood
  // stays the same.
  if (started_ && !source->isPlaying()) silenced_ = true;
  if (want == last_) return;
  last_ = want;
  if (silenced_) return;
  std::string_view clip = ClipFor(want.mood);
  if (clip.empty()) {
    source->Stop();
    // Cleared so the next call does not take this stop for an outside one.
    started_ = false;
    return;
  }
  if (source->isPlaying() && source->clip == clip) return;  // the same piece goes on
  source->clip = std::string(clip);
  source->loop = true;
  source->Play();
  started_ = true;
}

}  // namespace recess
