/*
 * Fills a bank of sounds from a folder and hands each out in one of two forms. Load reads a file
 * into memory, opens it through OpenVorbis and decodes up to the streaming length: a file that
 * ends sooner is kept as samples, a longer one as its compressed bytes. Decoded then shares the
 * samples, while OpenStream builds a new decoder over the shared bytes, so several plays of one
 * piece keep separate positions.
 */
#include "app/window/sound_bank.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace recess::window {

namespace {

// Owns the decoder and shares the file's bytes. stb_vorbis reads from the caller's memory without
// copying it, so the bytes must outlive the decoder: the destructor body closes it before the
// members are released.
class VorbisStream : public audio::Stream {
 public:
  VorbisStream(std::shared_ptr<const std::vector<unsigned char>> bytes, stb_vorbis* v, int channels)
      : bytes_(std::move(bytes)), v_(v), channels_(channels) {}
  ~VorbisStream() override { stb_vorbis_close(v_); }
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;
  int channels() const override { return channels_; }
  size_t Read(float* out, size_t frames) override {
    size_t done = 0;
    while (done < frames) {
      // The library takes the room left as a count of floats but returns frames: 4096 stereo
      // frames are asked for as 8192 and come back as at most 4096. Zero means the end, so a
      // result short of `frames` tells the caller the piece is over.
      int n = stb_vorbis_get_samples_float_interleaved(v_, channels_, out + done * static_cast<size_t>(channels_),
                                                       static_cast<int>((frames - done) * static_cast<size_t>(channels_)));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }
  bool Rewind() override { return stb_vorbis_seek_start(v_) != 0; }

 private:
  std::shared_ptr<const std::vector<unsigned char>> bytes_;  // the decoder reads from these
  stb_vorbis* v_;
  int channels_;
};

}  // namespace

std::unique_ptr<audio::Stream> OpenVorbis(std::shared_ptr<const std::vector<unsigned char>> bytes, int* rate) {
  if (!bytes || bytes->empty()) return nullptr;
  int error = 0;
  stb_vorbis* v = stb_vorbis_open_memory(bytes->data(), static_cast<int>(bytes->size()), &error, nullptr);
  if (!v) return nullptr;
  stb_vorbis_info info = stb_vorbis_get_info(v);
  // Set before the channel check, so the caller gets the rate even when the file is then refused.
  if (rate) *rate = static_cast<int>(info.sample_rate);
  // No stream owns the decoder yet, so this path has to close it itself.
  if (info.channels < 1 || info.channels > 2) {
    stb_vorbis_close(v);
    return nullptr;
  }
  return std::make_unique<VorbisStream>(std::move(bytes), v, info.channels);
}

size_t SoundBank::Load(const std::string& folder, int mixerRate, std::vector<std::string>& problems) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  // A folder that cannot be opened gives an empty loop with `ec` set, which becomes a problem
  // entry instead of an exception.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".ogg" && e.is_regular_file(ec)) files.push_back(e.path());
  if (ec) problems.push_back(folder + ": " + ec.message());
  std::sort(files.begin(), files.end());  // the same problems in the same order every run
  for (const fs::path& path : files) {
    const std::string where = path.string();
    auto size = fs::file_size(path, ec);
    if (ec || size > (64u << 20)) {  // the biggest piece is about 1.3 MB
      problems.push_back(where + ": unreadable or too large");
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      problems.push_back(where + ": read failed");
      continue;
    }
    int rate = 0;
    std::unique_ptr<audio::Stream> s = OpenVorbis(bytes, &rate);
    if (!s) {
      problems.push_back(where + ": not an Ogg Vorbis file of one or two channels");
      continue;
    }
    if (rate != mixerRate) {
      problems.push_back(where + ": " + std::to_string(rate) + " Hz, the mixer runs at " + std::to_string(mixerRate));
      continue;
    }
    Entry entry;
    // Decode a little past the streaming length to learn whether this is an effect.
    auto clip = std::make_shared<audio::Clip>();
    clip->channels = s->channels();
    // At 48000 Hz the limit is 384000 frames. Reads come in blocks of 4096, so a long file stops
    // after 94 of them, at 385024 frames, and its samples are dropped with `clip`.
    const size_t limit = static_cast<size_t>(kStreamSeconds * rate);
    std::vector<float> block(4096 * static_cast<size_t>(clip->channels));
    size_t frames = 0;
    while (frames < limit) {
      size_t n = s->Read(block.data(), 4096);
      if (n == 0) break;
      clip->samples.insert(clip->samples.end(), block.begin(), block.begin() + static_cast<long>(n * static_cast<size_t>(clip->channels)));
      frames += n;
    }
    // Just one of the two pointers is set, and Streamed, Decoded and OpenStream tell the kinds
    // apart by which one is null. The local decoder holds its own share of the bytes, so moving
    // them is fine here.
    if (frames >= limit) entry.compressed = std::move(bytes);
    else if (frames > 0) entry.decoded = std::move(clip);
    else {
      problems.push_back(where + ": no samples");
      continue;
    }
    // Clips are known by file name without folder or extension, "door.ogg" as "door"; loading the
    // same name again replaces the entry.
    entries_[path.stem().string()] = std::move(entry);
  }
  // Counts what the bank holds now, entries of earlier calls included.
  return entries_.size();
}

bool SoundBank::Streamed(std::string_view clip) const {
  auto it = entries_.find(clip);
  return it != entries_.end() && it->second.compressed;
}

std::shared_ptr<const audio::Clip> SoundBank::Decoded(std::string_view clip) const {
  auto it = entries_.find(clip);
  return it == entries_.end() ? nullptr : it->second.decoded;
}

std::unique_ptr<audio::Stream> SoundBank::OpenStream(std::string_view clip) const {
  auto it = entries_.find(clip);
  if (it == entries_.end() || !it->second.compressed) return nullptr;
  return OpenVorbis(it->second.compressed);
}

size_t SoundBank::bytes() const {
  size_t n = 0;
  for (const auto& [_, e] : entries_) {
    if (e.decoded) n += e.decoded->samples.size() * sizeof(float);
    if (e.compressed) n += e.compressed->size();
  }
  return n;
}

}  // namespace recess::window
