#pragma once
// Audio: a mixer subsystem that keeps voices and a history of what played (for tests and the
// trace; the SDL front-end plays the same voices), AudioSource components and the named-sound
// player. Audio runs on unscaled time: pausing the game (time scale 0) does not stop sound.
// Every voice started is told as a Sound engine event (its clip), so a headless run's trace
// shows what would be heard and when.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/world.h"

namespace recess {

class SoundSurface;

/// Player-facing volumes. The game's settings asset owns the values.
struct SoundSettings {
  float musicVolume = 1, effectsVolume = 1;
};

class AudioSystem : public Subsystem {
 public:
  using VoiceId = uint32_t;  ///< 0 is never a voice
  struct Played {
    VoiceId voice;
    std::string clip;
    float volume;
    double time;         ///< unscaled seconds
    bool loop;
    std::string source;  ///< name of the object that played it
    bool spatial = false;  ///< a sound in the world: attenuated by distance and panned
    Vec3 position{};       ///< where it started (spatial only)
  };
  /// Where a voice sounds: nowhere in particular (UI, music), at a point, or on an object.
  struct Where {
    bool spatial = false;
    Vec3 at{};
    Ref<SceneObject> follow;  ///< while alive, the voice moves with it
    static Where Point(Vec3 p) { return {true, p, {}}; }
    static Where On(SceneObject& o) { return {true, o.position(), Ref<SceneObject>(&o)}; }
  };

  explicit AudioSystem(World& world) : world_(world) {}

  VoiceId Play(std::string clip, float volume, bool loop, std::string source);
  VoiceId Play(std::string clip, float volume, bool loop, std::string source, Where where);
  void Stop(VoiceId v);
  void SetVolume(VoiceId v, float volume);
  bool IsPlaying(VoiceId v) const { return voices_.count(v) != 0; }
  /// Current volume of a playing voice, 0 when it is not playing.
  float VolumeOf(VoiceId v) const;
  /// Where a playing spatial voice is now; false for a voice that is not in the world.
  bool PositionOf(VoiceId v, Vec3& out) const;

  /// Clip lengths decide when a one-shot voice ends; unknown clips last `defaultClipLength`.
  void SetClipLength(const std::string& clip, double seconds) { lengths_[clip] = seconds; }
  double defaultClipLength = 1.0;

  const std::vector<Played>& history() const { return history_; }
  size_t CountPlayed(std::string_view clip) const;
  size_t playingCount() const { return voices_.size(); }
  void ClearHistory() { history_.clear(); }

  /// Ends one-shot voices whose clip has run out.
  void FrameStart() override;

 private:
  struct Voice {
    std::string clip;
    float volume;
    bool loop;
    double endsAt;
    Where where;
  };
  World& world_;
  std::map<VoiceId, Voice> voices_;
  std::map<std::string, double, std::less<>> lengths_;
  std::vector<Played> history_;
  friend class SoundSurface;
  std::vector<Ref<SoundSurface>> surfaces_;
  VoiceId next_ = 1;
};

class AudioSource : public ComponentOf<AudioSource> {
 public:
  static constexpr std::string_view kTypeName = "AudioSource";
  std::string clip;
  bool loop = false;
  bool playOnAwake = false;
  bool spatial = false;  ///< heard from its object's place, which it follows

  float volume() const { return volume_; }
  void SetVolume(float v);
  void Play();
  void Stop();
  bool isPlaying() const;

  /// Plays on every show when `playOnAwake`; hiding stops it.
  void OnEnable() override;
  void OnDisable() override { Stop(); }
  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<AudioSource>& t) {
    t.Op("Play", &AudioSource::Play).Op("Stop", &AudioSource::Stop).Op("SetVolume", &AudioSource::SetVolume);
  }

 private:
  float volume_ = 1;
  AudioSystem::VoiceId voice_ = 0;
};

/// One named sound: played by name, one of its clips chosen at random.
struct SoundItem {
  std::string name;
  float volume = 1;
  float minInterval = 0;  ///< seconds of unscaled time between two plays
  bool loop = false;
  std::vector<std::string> clips;

  void Fields(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "volume", volume);
    Field(v, "minInterval", minInterval);
    Field(v, "loop", loop);
    Field(v, "clips", clips);
  }
};

/// The named-sound player (a single instance, `SoundPlayer::ins`).
///
/// The minimum interval runs on unscaled time because it limits what the ear hears: a click
/// in the pause menu (time scale 0) must still be rate-limited, and must not be blocked for
/// ever because game time stands still.
class SoundPlayer : public ComponentOf<SoundPlayer> {
 public:
  static constexpr std::string_view kTypeName = "SoundPlayer";
  static inline ClassWide<Ref<SoundPlayer>> ins{};

  std::vector<SoundItem> sounds;

  /// Plays item `name`. Unknown names are logged; a play within the item's minimum interval
  /// of its previous one is dropped. A looping item already playing is left alone. Its clip is
  /// picked with the world's random numbers, as the game's own calls always have.
  void PlayEffect(std::string name);
  /// The same for a sound in the world, heard from where it happens.
  void PlayEffectAt(std::string name, Vec3 at);
  /// Plays through the world's instance; nothing when there is none (a bare test scene). The
  /// clip is picked with the player's own random numbers: a footstep more or less must never
  /// change what the game draws next (a reward, a spawn point).
  static void Effect(std::string_view name);
  static void EffectAt(std::string_view name, Vec3 at);
  /// Stops a looping item.
  void StopEffect(std::string name);
  bool IsLooping(std::string_view name) const;

  /// Where the effects volume comes from; read every frame. Unset: full volume.
  void SetEffectsVolumeSource(std::function<float()> source) { volumeSource_ = std::move(source); }
  /// Reads the volume from a settings record that outlives this player.
  void UseSettings(const SoundSettings& settings) {
    SetEffectsVolumeSource([&settings] { return settings.effectsVolume; });
  }
  float effectsVolume() const { return effectsVolume_; }

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void VisitFields(FieldVisitor& v) override { Field(v, "sounds", sounds); }
  static void DescribeOps(OpTable<SoundPlayer>& t) {
    t.Op("PlayEffect", &SoundPlayer::PlayEffect).Op("StopEffect", &SoundPlayer::StopEffect);
  }

 private:
  const SoundItem* Item(std::string_view name) const;
  void ReadVolume();
  void Play(std::string name, AudioSystem::Where where, Random& pick);

  std::function<float()> volumeSource_;
  Random ownRandom_{0x736f756e64ull};
  float effectsVolume_ = 1;
  std::map<std::string, double, std::less<>> lastPlayed_;
  std::map<std::string, AudioSystem::VoiceId, std::less<>> loops_;
};

/// A stretch of ground that says what footsteps on it sound like: an area of `size` (x by z,
/// metres) centred on its object. Where areas overlap, the smallest wins; outside all, "floor".
class SoundSurface : public ComponentOf<SoundSurface> {
 public:
  static constexpr std::string_view kTypeName = "SoundSurface";
  std::string surface = "floor";
  Vec3 size{1, 0, 1};

  static std::string_view At(World& world, Vec3 where);
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "surface", surface);
    Field(v, "size", size);
  }
};

/// Plays a named sound once, where its object first comes down to `groundHeight` from above
/// (a thrown stone landing; bodies here fall through the ground plane).
class ImpactSound : public ComponentOf<ImpactSound> {
 public:
  static constexpr std::string_view kTypeName = "ImpactSound";
  std::string sound;
  float groundHeight = 0;

  void FixedUpdate() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "sound", sound);
    Field(v, "groundHeight", groundHeight);
  }

 private:
  bool above_ = false, done_ = false;
};

void RegisterAudioComponents();

}  // namespace recess
