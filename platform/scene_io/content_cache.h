#pragma once
// Scene and template documents parsed ahead of time, for a start-up that reads them without
// parsing. The build writes one cache of the bundled content beside the executable; the loader
// takes a document from it only for a file whose text has exactly the bytes the cached document
// was parsed from (same length, same 64-bit hash), so an edited file, another content folder or
// a stale cache is parsed as ever. A cache file that is truncated or altered is not used at all.
//
// File:      "RCONTENT" u32 format, u32 entries, u64 hash of everything after this header,
//            then per entry: u64 text length, u64 text hash, u32 document bytes, DOCUMENT
// DOCUMENT:  one value: a tag byte, then for integers and doubles 8 bytes, for strings
//            u32 length and bytes, for arrays u32 count and values, for objects u32 count and
//            (u32 length, key bytes, value) in the file's order. All little-endian.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene_io/scene_io.h"

namespace recess {

/// The content cache's name beside the executable.
inline constexpr const char* kContentCacheName = "content.cache";

/// The hash a cache keys a text by.
uint64_t ContentHash(std::string_view bytes);

class ContentCache {
 public:
  /// The bytes of a cache of every scene and template file below `dir` (the files the loader
  /// reads) that parses; a file that does not is left out, and the loader reports it as ever.
  static std::string Build(const std::filesystem::path& dir);
  /// Build, written to `file` through a temporary beside it. False with the reason in `error`.
  static bool Write(const std::filesystem::path& dir, const std::filesystem::path& file, std::string& error);
  /// The cache in the bytes of a cache file; null, with the reason in `why`, when they are not
  /// a whole, unaltered cache.
  static std::shared_ptr<const ContentCache> FromBytes(std::string bytes, std::string* why = nullptr);

  /// The document parsed from exactly `text`, when the cache holds it.
  std::optional<SceneJson> Find(std::string_view text) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    uint64_t length = 0, hash = 0;
    size_t at = 0, bytes = 0;  ///< the document's place in bytes_
  };
  std::string bytes_;
  std::vector<Entry> entries_;
};

}  // namespace recess
