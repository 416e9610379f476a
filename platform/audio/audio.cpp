/*
 * Tracks sound as voices on the world's unscaled clock: playing a clip adds a voice and a history
 * entry, and FrameStart removes one-shots that have run out. AudioSource and SoundPlayer keep only
 * voice ids, which can outlive their voices, so both ask AudioSystem what is still playing.
 * AudioSource holds one voice at a time. SoundPlayer finds items by name, limits how often each
 * plays and remembers its loops, whose volume it refreshes every Update.
 */
#include "platform/audio/audio.h"

namespace recess {

namespace {
float Clamp01(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }  // NaN reads as 0
}  // namespace

// --- AudioSystem ---------------------------------------------------------------------------

AudioSystem::VoiceId AudioSystem::Play(std::string clip, float volume, bool loop, std::string source) {
  double now = world_.time().unscaledTime();
  auto len = lengths_.find(clip);
  double length = len == lengths_.end() ? defaultClipLength : len->second;
  VoiceId id = next_++;
  volume = Clamp01(volume);
  // The history copies `clip` before the next statement moves it into the voice, so this order
  // matters.
  history_.push_back({id, clip, volume, now, loop, std::move(source)});
  voices_[id] = {std::move(clip), volume, loop, now + length};
  return id;
}

void AudioSystem::Stop(VoiceId v) { voices_.erase(v); }

void AudioSystem::SetVolume(VoiceId v, float volume) {
  auto it = voices_.find(v);
  if (it != voices_.end()) it->second.volume = Clamp01(volume);
}

float AudioSystem::VolumeOf(VoiceId v) const {
  auto it = voices_.find(v);
  return it == voices_.end() ? 0 : it->second.volume;
}

size_t AudioSystem::CountPlayed(std::string_view clip) const {
  size_t n = 0;
  for (auto& p : history_)
    if (p.clip == clip) ++n;
  return n;
}

void AudioSystem::FrameStart() {
  double now = world_.time().unscaledTime();
  for (auto it = voices_.begin(); it != voices_.end();) {
    // A 0.5 s clip started at 2.0 ends at 2.5; the slack stops rounding just below 2.5 from
    // keeping it another frame. Loops ignore `endsAt`.
    if (!it->second.loop && now >= it->second.endsAt - 1e-9) it = voices_.erase(it);
    else ++it;
  }
}

// --- AudioSource ---------------------------------------------------------------------------

void AudioSource::SetVolume(float v) {
  volume_ = Clamp01(v);
  if (voice_) world().Get<AudioSystem>().SetVolume(voice_, volume_);
}

void AudioSource::Play() {
  auto& audio = world().Get<AudioSystem>();
  if (voice_) audio.Stop(voice_);  // one voice per source: playing again restarts
  // An empty clip leaves the source silent, since the old voice is already stopped.
  voice_ = clip.empty() ? 0 : audio.Play(clip, volume_, loop, gameObject().name());
}

void AudioSource::Stop() {
  if (!voice_) return;
  world().Get<AudioSystem>().Stop(voice_);
  voice_ = 0;
}

// `voice_` stays set after a one-shot runs out, so a nonzero id alone does not mean sound.
bool AudioSource::isPlaying() const {
  if (!voice_) return false;
  auto* audio = world().TryGet<AudioSystem>();
  return audio && audio->IsPlaying(voice_);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::VisitFields(FieldVisitor& v) {
  Field(v, "clip", clip);
  Field(v, "volume", volume_);
  Field(v, "loop", loop);
  Field(v, "playOnAwake", playOnAwake);
  // Visiting can write `volume_` directly, bypassing SetVolume; a loaded 1.5 becomes 1 here.
  volume_ = Clamp01(volume_);
}

// --- SoundPlayer ---------------------------------------------------------------------------

void SoundPlayer::Awake() {
  if (!ins.get()) ins = Ref<SoundPlayer>(this);
  else world().log().Write("sound: a second SoundPlayer on '" + gameObject().name() + "' is not the instance");
  ReadVolume();
}

void SoundPlayer::OnDestroy() {
  // A duplicate player must not empty the slot held by the real instance.
  if (ins.ptr() == this) ins = Ref<SoundPlayer>();
}

void SoundPlayer::OnDisable() {
  auto& audio = world().Get<AudioSystem>();
  // One-shots are not tracked here and play to their end.
  for (auto& [_, v] : loops_) audio.Stop(v);
  loops_.clear();
}

// With duplicate names the first item wins. The pointer goes stale if `sounds` reallocates.
const SoundItem* SoundPlayer::Item(std::string_view name) const {
  for (auto& s : sounds)
    if (s.name == name) return &s;
  return nullptr;
}

void SoundPlayer::ReadVolume() { effectsVolume_ = volumeSource_ ? Clamp01(volumeSource_()) : 1.0f; }

void SoundPlayer::PlayEffect(std::string name) {
  const SoundItem* item = Item(name);
  if (!item) {
    world().log().Write("sound: unknown sound '" + name + "'");
    return;
  }
  if (item->clips.empty()) {
    world().log().Write("sound: '" + name + "' has no clips");
    return;
  }
  auto& audio = world().Get<AudioSystem>();
  if (item->loop) {
    auto it = loops_.find(name);
    if (it != loops_.end() && audio.IsPlaying(it->second)) return;
  }
  double now = world().time().unscaledTime();
  auto last = lastPlayed_.find(name);
  // With an interval of 0.1 and a last play at 5.0, 5.05 is dropped and 5.1 plays. Dropped calls
  // leave the stored time alone, so rapid repeats cannot postpone the next play.
  if (last != lastPlayed_.end() && now - last->second < item->minInterval - 1e-9) return;
  lastPlayed_[name] = now;

  int pick = world().random().Range(0, static_cast<int>(item->clips.size()));
  // An item at 0.8 with effects at 0.5 plays at 0.4; AudioSystem clamps the product.
  auto voice = audio.Play(item->clips[static_cast<size_t>(pick)], item->volume * effectsVolume_, item->loop,
                          gameObject().name());
  if (item->loop) loops_[name] = voice;
}

// One-shots are never in `loops_`, so this leaves them playing. `lastPlayed_` is kept, so a quick
// restart still meets the interval.
void SoundPlayer::StopEffect(std::string name) {
  auto it = loops_.find(name);
  if (it == loops_.end()) return;
  world().Get<AudioSystem>().Stop(it->second);
  loops_.erase(it);
}

bool SoundPlayer::IsLooping(std::string_view name) const {
  auto it = loops_.find(name);
  auto* audio = world().TryGet<AudioSystem>();
  return it != loops_.end() && audio && audio->IsPlaying(it->second);
}

void SoundPlayer::Update() {
  ReadVolume();
  // A settings change reaches sounds that are already looping.
  auto& audio = world().Get<AudioSystem>();
  for (auto& [name, voice] : loops_)
    if (const SoundItem* item = Item(name)) audio.SetVolume(voice, item->volume * effectsVolume_);
}

void RegisterAudioComponents() {
  Components().Register<AudioSource>();
  Components().Register<SoundPlayer>();
}

}  // namespace recess
