#pragma once
// The game's sounds from content/sounds: short effects decoded whole at load, music kept
// compressed and decoded as it plays (a minute of stereo would be 25 MB as floats).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/mixer.h"

namespace recess::window {

class SoundBank {
 public:
  /// Files this long or longer are streamed.
  static constexpr double kStreamSeconds = 8;

  /// Loads every .ogg of the folder; returns how many. A broken file is reported in `problems`
  /// (file and reason) and left out, so that clip falls back to a tone.
  size_t Load(const std::string& folder, int mixerRate, std::vector<std::string>& problems);

  bool Has(std::string_view clip) const { return entries_.count(std::string(clip)) != 0; }
  bool Streamed(std::string_view clip) const;
  /// The decoded effect, or null for a streamed or unknown clip.
  std::shared_ptr<const audio::Clip> Decoded(std::string_view clip) const;
  /// A fresh decoder of a streamed clip, or null.
  std::unique_ptr<audio::Stream> OpenStream(std::string_view clip) const;
  /// Decoded samples and compressed bytes together.
  size_t bytes() const;

 private:
  struct Entry {
    std::shared_ptr<const audio::Clip> decoded;
    std::shared_ptr<const std::vector<unsigned char>> compressed;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

/// One Ogg Vorbis file's samples, decoded from memory (for tests and tools as well).
std::unique_ptr<audio::Stream> OpenVorbis(std::shared_ptr<const std::vector<unsigned char>> bytes, int* rate = nullptr);

}  // namespace recess::window
