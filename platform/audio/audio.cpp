/*
 * Keeps the books on playing sounds: which clip, how loud, where and until when. AudioSystem owns
 * the voices and hands out ids; AudioSource and SoundPlayer hold such ids and may keep one after
 * its voice has ended, which the system tolerates. SoundPlayer turns a sound name into a clip and
 * a volume, and ImpactSound reaches it through the shared instance. Voices are timed in unscaled
 * seconds, so slowing game time does not stretch them. Surfaces register with AudioSystem while
 * enabled, so that a position can be matched to one.
 */
#include "platform/audio/audio.h"

#include <cmath>

#include "platform/audio/music.h"

namespace recess {

namespace {
float Clamp01(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }  // NaN reads as 0
}  // namespace

// --- AudioSystem ---------------------------------------------------------------------------

AudioSystem::VoiceId AudioSystem::Play(std::string clip, float volume, bool loop, std::string source) {
  return Play(std::move(clip), volume, loop, std::move(source), Where{});
}

AudioSystem::VoiceId AudioSystem::Play(std::string clip, float volume, bool loop, std::string source, Where where) {
  double now = world_.time().unscaledTime();
  auto len = lengths_.find(clip);
  // A clip without a known length gets the default one. With a length of 2, a voice started at 10
  // ends at 12; a looping voice ignores its end time.
  double length = len == lengths_.end() ? defaultClipLength : len->second;
  VoiceId id = next_++;
  volume = Clamp01(volume);
  history_.push_back({id, clip, volume, now, loop, std::move(source), where.spatial, where.at});
  world_.Emit(EngineEvent{EventKind::Sound, clip});
  voices_[id] = {std::move(clip), volume, loop, now + length, std::move(where)};
  return id;
}

// A followed object gives its current position; once it is gone, or for a fixed point, the stored
// position is used. On false, `out` is left untouched.
bool AudioSystem::PositionOf(VoiceId v, Vec3& out) const {
  auto it = voices_.find(v);
  if (it == voices_.end() || !it->second.where.spatial) return false;
  const SceneObject* o = it->second.where.follow.get();
  out = o ? o->position() : it->second.where.at;
  return true;
}

void AudioSystem::Stop(VoiceId v) { voices_.erase(v); }

void AudioSystem::SetVolume(VoiceId v, float volume) {
  auto it = voices_.find(v);
  if (it != voices_.end()) it->second.volume = Clamp01(volume);
}

// An ended or unknown voice reads as 0, the same as a silent one.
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
    // The small tolerance keeps rounding in the summed frame times from holding a voice for one
    // frame too many.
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
  AudioSystem::Where where = spatial ? AudioSystem::Where::On(gameObject()) : AudioSystem::Where{};
  // An empty clip still stops the previous voice, and leaves 0, which means no voice.
  voice_ = clip.empty() ? 0 : audio.Play(clip, volume_, loop, gameObject().name(), std::move(where));
}

void AudioSource::Stop() {
  if (!voice_) return;
  world().Get<AudioSystem>().Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  // The id is not cleared when a clip runs out by itself, so a nonzero id proves nothing and the
  // system has to be asked.
  if (!voice_) return false;
  auto* audio = world().TryGet<AudioSystem>();
  return audio && audio->IsPlaying(voice_);
}

void AudioSource::OnEnable() {
  // Runs at every enable, so switching the component off and on plays the clip again.
  if (playOnAwake) Play();
}

void AudioSource::VisitFields(FieldVisitor& v) {
  Field(v, "clip", clip);
  Field(v, "volume", volume_);
  Field(v, "loop", loop);
  Field(v, "playOnAwake", playOnAwake);
  Field(v, "spatial", spatial);
  // The visitor may write the field directly, bypassing SetVolume, so the range is restored here.
  volume_ = Clamp01(volume_);
}

// --- SoundPlayer ---------------------------------------------------------------------------

void SoundPlayer::Awake() {
  // The first live player keeps the role. A later one still serves calls made on it directly, but
  // the static functions do not reach it.
  if (!ins.get()) ins = Ref<SoundPlayer>(this);
  else world().log().Write("sound: a second SoundPlayer on '" + gameObject().name() + "' is not the instance");
  ReadVolume();
}

void SoundPlayer::OnDestroy() {
  // Only the instance clears the reference; destroying a second player leaves the first in place.
  if (ins.ptr() == this) ins = Ref<SoundPlayer>();
}

void SoundPlayer::OnDisable() {
  auto& audio = world().Get<AudioSystem>();
  // Only loops are tracked by id, so one-shot sounds already started play to their end.
  for (auto& [_, v] : loops_) audio.Stop(v);
  loops_.clear();
}

const SoundItem* SoundPlayer::Item(std::string_view name) const {
  for (auto& s : sounds)
    if (s.name == name) return &s;
  return nullptr;
}

void SoundPlayer::ReadVolume() { effectsVolume_ = volumeSource_ ? Clamp01(volumeSource_()) : 1.0f; }

// Draws the clip from the world's random numbers, so a sound played here advances that shared
// sequence; the other entry points draw from ownRandom_ instead.
void SoundPlayer::PlayEffect(std::string name) { Play(std::move(name), AudioSystem::Where{}, world().random()); }

void SoundPlayer::PlayEffectAt(std::string name, Vec3 at) {
  Play(std::move(name), AudioSystem::Where::Point(at), ownRandom_);
}

void SoundPlayer::Effect(std::string_view name) {
  if (SoundPlayer* p = ins.ptr()) p->Play(std::string(name), AudioSystem::Where{}, p->ownRandom_);
}

void SoundPlayer::EffectAt(std::string_view name, Vec3 at) {
  if (SoundPlayer* p = ins.ptr()) p->PlayEffectAt(std::string(name), at);
}

void SoundPlayer::Play(std::string name, AudioSystem::Where where, Random& pick) {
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
    // Asking again for a running loop changes nothing; a loop whose voice has gone may start anew.
    if (it != loops_.end() && audio.IsPlaying(it->second)) return;
  }
  double now = world().time().unscaledTime();
  auto last = lastPlayed_.find(name);
  // With a minInterval of 0.5 and a sound played at 5.0, a call at 5.25 is dropped and one at 5.5
  // plays. Dropped calls do not update the time, so frequent requests cannot postpone the next
  // sound. The limit is per name, shared by all clips of the item.
  if (last != lastPlayed_.end() && now - last->second < item->minInterval - 1e-9) return;
  lastPlayed_[name] = now;

  // Drawn only after every early return, so a dropped request uses up no random number.
  int chosen = pick.Range(0, static_cast<int>(item->clips.size()));
  auto voice = audio.Play(item->clips[static_cast<size_t>(chosen)], item->volume * effectsVolume_, item->loop,
                          gameObject().name(), std::move(where));
  if (item->loop) loops_[name] = voice;
}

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
  // Computed from the item's own volume, not the voice's current one, so changes do not compound:
  // an item at 0.5 goes to 0.2 with effects at 0.4, and back to 0.5 at full. One-shot sounds keep
  // their starting volume.
  for (auto& [name, voice] : loops_)
    if (const SoundItem* item = Item(name)) audio.SetVolume(voice, item->volume * effectsVolume_);
}

// --- SoundSurface, ImpactSound ----------------------------------------------------------

void SoundSurface::OnEnable() { world().Get<AudioSystem>().surfaces_.push_back(Ref<SoundSurface>(this)); }

void SoundSurface::OnDisable() {
  // Also clears out references whose surface no longer exists.
  std::erase_if(world().Get<AudioSystem>().surfaces_, [this](const Ref<SoundSurface>& r) { return !r.get() || r.get() == this; });
}

// The smallest surface covering the point wins, so a 2 by 3 rug (area 6) beats the 10 by 10 room
// (area 100) beneath it. Height and rotation are ignored, edges count as inside, and equal areas
// keep the one registered first. The result views the surface's own string, so it must not outlive
// or be held across a change to it.
std::string_view SoundSurface::At(World& world, Vec3 where) {
  const SoundSurface* best = nullptr;
  float bestArea = 0;
  for (const Ref<SoundSurface>& r : world.Get<AudioSystem>().surfaces_) {
    const SoundSurface* s = r.get();
    if (!s) continue;
    Vec3 c = s->gameObject().position();
    if (std::abs(where.x - c.x) > s->size.x / 2 || std::abs(where.z - c.z) > s->size.z / 2) continue;
    float area = s->size.x * s->size.z;
    if (!best || area < bestArea) best = s, bestArea = area;
  }
  return best ? std::string_view(best->surface) : std::string_view("floor");
}

void ImpactSound::FixedUpdate() {
  if (done_) return;
  bool above = gameObject().position().y > groundHeight;
  // Plays on the step that goes from above groundHeight to at or below it, for example from 0.3 to
  // -0.1 with the ground at 0. It happens once: done_ is set even if no player is there to sound
  // it, and later bounces stay silent.
  if (above_ && !above) {
    done_ = true;
    SoundPlayer::EffectAt(sound, gameObject().position());
  }
  above_ = above;
}

void RegisterAudioComponents() {
  Components().Register<AudioSource>();
  Components().Register<SoundPlayer>();
  Components().Register<SoundSurface>();
  Components().Register<ImpactSound>();
  Components().Register<MusicDirector>();
}

}  // namespace recess
