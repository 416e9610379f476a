/*
 * Turns parsed content files into one binary blob and back, so that a text seen at build time can
 * be had as a document without being parsed again. Build encodes each file that parses and stores
 * it beside the length and hash of its text; Write puts the result on disk. FromBytes checks a
 * blob as a whole and indexes its entries without decoding them. Find then looks a text up by
 * length and hash, not by path, and decodes that entry alone, so an edited file simply misses.
 */
#include "platform/scene_io/content_cache.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/scene_io/scene_reader.h"

namespace recess {
namespace {

constexpr std::string_view kMagic = "RCONTENT";
constexpr uint32_t kFormat = 1;
// Magic, format at offset 8, entry count at 12, hash of the body at 16: 24 bytes, after which the
// first entry starts.
constexpr size_t kHeader = 8 + 4 + 4 + 8;

// These values are written into the cache, so reordering them changes what existing bytes mean;
// kFormat has to change along with them.
enum Tag : uint8_t { kNull, kFalse, kTrue, kInt, kUnsigned, kDouble, kString, kArray, kObject };

// Lowest byte first whatever the machine, so 0x0102 is stored as 02 01 00 00; Read32 puts it
// together the same way.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void Put64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutText(std::string& out, std::string_view s) {
  Put32(out, static_cast<uint32_t>(s.size()));
  out.append(s);
}

uint32_t Read32(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}
uint64_t Read64(const char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}

// Writes a tag byte, then the payload; arrays and objects write their count and recurse. Signed
// and unsigned integers have separate tags so that a number comes back with the type the parser
// gave it.
void Encode(const SceneJson& j, std::string& out) {
  switch (j.type()) {
    case SceneJson::value_t::boolean:
      out.push_back(static_cast<char>(j.get<bool>() ? kTrue : kFalse));
      break;
    case SceneJson::value_t::number_integer:
      out.push_back(static_cast<char>(kInt));
      Put64(out, static_cast<uint64_t>(j.get<int64_t>()));
      break;
    case SceneJson::value_t::number_unsigned:
      out.push_back(static_cast<char>(kUnsigned));
      Put64(out, j.get<uint64_t>());
      break;
    case SceneJson::value_t::number_float:
      out.push_back(static_cast<char>(kDouble));
      // The bit pattern, not a decimal text, so the double comes back exactly.
      Put64(out, std::bit_cast<uint64_t>(j.get<double>()));
      break;
    case SceneJson::value_t::string:
      out.push_back(static_cast<char>(kString));
      PutText(out, j.get_ref<const std::string&>());
      break;
    case SceneJson::value_t::array:
      out.push_back(static_cast<char>(kArray));
      Put32(out, static_cast<uint32_t>(j.size()));
      for (const auto& v : j) Encode(v, out);
      break;
    case SceneJson::value_t::object:
      out.push_back(static_cast<char>(kObject));
      Put32(out, static_cast<uint32_t>(j.size()));
      for (const auto& [key, v] : j.items()) {
        PutText(out, key);
        Encode(v, out);
      }
      break;
    default:  // null; a parsed text holds no binary or discarded values
      out.push_back(static_cast<char>(kNull));
  }
}

// Reads one document within [p, end). Every read is checked against the end, the nesting and
// the number of values against the parser's own bounds: a cache is trusted to be ours only
// once its hash matched, and even then never read past its end.
class Decoder {
 public:
  Decoder(const char* p, const char* end) : p_(p), end_(end) {}

  // Bytes left over after the root value fail the document just as missing ones do.
  std::optional<SceneJson> Document() {
    SceneJson doc;
    if (!Value(doc, 0) || p_ != end_) return std::nullopt;
    return doc;
  }

 private:
  // Compares with the bytes left instead of forming p_ + n, which a damaged length could push
  // beyond the buffer.
  bool Take(size_t n) const { return static_cast<size_t>(end_ - p_) >= n; }
  bool U32(uint32_t& v) {
    if (!Take(4)) return false;
    v = Read32(p_);
    p_ += 4;
    return true;
  }
  bool U64(uint64_t& v) {
    if (!Take(8)) return false;
    v = Read64(p_);
    p_ += 8;
    return true;
  }
  bool Text(std::string& s) {
    uint32_t n = 0;
    if (!U32(n) || !Take(n)) return false;
    s.assign(p_, n);
    p_ += n;
    return true;
  }

  // On false `out` may be half filled; Document drops it. The root has depth 0, and values_ runs
  // on across the whole document, not per level.
  bool Value(SceneJson& out, size_t depth) {
    if (depth > scene_reader::kMaxJsonDepth || ++values_ > scene_reader::kMaxJsonValues || !Take(1)) return false;
    const auto tag = static_cast<uint8_t>(*p_++);
    uint64_t bits = 0;
    uint32_t n = 0;
    switch (tag) {
      case kNull: out = nullptr; return true;
      case kFalse: out = false; return true;
      case kTrue: out = true; return true;
      case kInt:
        if (!U64(bits)) return false;
        out = static_cast<int64_t>(bits);
        return true;
      case kUnsigned:
        if (!U64(bits)) return false;
        out = bits;
        return true;
      case kDouble:
        if (!U64(bits)) return false;
        out = std::bit_cast<double>(bits);
        return true;
      case kString: {
        std::string s;
        if (!Text(s)) return false;
        out = std::move(s);
        return true;
      }
      case kArray: {
        // Each value takes at least a byte: a count beyond the bytes left is a broken cache.
        if (!U32(n) || !Take(n)) return false;
        out = SceneJson::array();
        auto& items = out.get_ref<SceneJson::array_t&>();
        // Reserving is bounded because n has just been checked against the bytes left; a damaged
        // count in the billions fails before this.
        items.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
          if (!Value(items.emplace_back(), depth + 1)) return false;
        }
        return true;
      }
      case kObject: {
        // A member takes at least 5 bytes, four for the key's length and one for the value's tag:
        // 10 members need 50 bytes or more.
        if (!U32(n) || !Take(size_t{n} * 5)) return false;
        out = SceneJson::object();
        // The map's own insert looks for the key first, a walk of every key so far; the
        // cached document came from a text whose keys are known to differ.
        auto& members = static_cast<SceneJson::object_t::Container&>(out.get_ref<SceneJson::object_t&>());
        members.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
          std::string key;
          SceneJson v;
          if (!Text(key) || !Value(v, depth + 1)) return false;
          members.emplace_back(std::move(key), std::move(v));
        }
        return true;
      }
      default:
        return false;
    }
  }

  const char* p_;
  const char* end_;
  size_t values_ = 0;
};

}  // namespace

// The results are stored in cache files, so any change to the constants or steps makes existing
// caches fail their check. The length goes into the seed because the tail is padded with zeros:
// "a" and "a" plus a zero byte would otherwise hash alike.
uint64_t ContentHash(std::string_view bytes) {
  // Eight bytes a step: the whole content is hashed at each start-up.
  uint64_t h = 0x243F6A8885A308D3ull ^ (bytes.size() * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    // Words count as little-endian everywhere, which matches how the tail is put together below.
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  uint64_t tail = 0;
  // The 0 to 7 bytes left over: a text of 11 bytes takes one full step and leaves three here.
  for (size_t k = 0; i + k < bytes.size(); ++k) tail |= uint64_t(static_cast<uint8_t>(bytes[i + k])) << (8 * k);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

// Files that cannot be read or parsed are left out, so the count is known only after the loop and
// the header is put together last. Each entry is the text's length (8 bytes), its hash (8), the
// encoded size (4), then the encoded document.
std::string ContentCache::Build(const std::filesystem::path& dir) {
  std::string body;
  uint32_t count = 0;
  std::error_code ec;
  for (const auto& file : scene_reader::ContentFiles(dir, ec)) {
    std::string text;
    scene_reader::Failure f;
    if (!scene_reader::ReadText(file, text, f)) continue;
    auto doc = scene_reader::Parse(text, f);
    if (!doc) continue;
    std::string encoded;
    Encode(*doc, encoded);
    Put64(body, text.size());
    Put64(body, ContentHash(text));
    Put32(body, static_cast<uint32_t>(encoded.size()));
    body += encoded;
    ++count;
  }
  std::string out(kMagic);
  Put32(out, kFormat);
  Put32(out, count);
  Put64(out, ContentHash(body));
  return out + body;
}

// Writes to a temporary file beside the target and renames it over, so a failed write leaves the
// existing cache as it was. The inner block closes the stream before the rename.
bool ContentCache::Write(const std::filesystem::path& dir, const std::filesystem::path& file, std::string& error) {
  const std::string bytes = Build(dir);
  const auto temp = std::filesystem::path(file.string() + ".tmp");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, since the stream's error state stays set through the write.
    if (!out.flush()) {
      error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    error = "cannot rename " + temp.string() + " to " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Returns null and, if `why` is given, the reason. The size test comes first because the header is
// read at fixed offsets. A count of zero is valid and gives a cache that finds nothing.
std::shared_ptr<const ContentCache> ContentCache::FromBytes(std::string bytes, std::string* why) {
  auto fail = [&](const char* what) -> std::shared_ptr<const ContentCache> {
    if (why) *why = what;
    return nullptr;
  };
  if (bytes.size() < kHeader || std::string_view(bytes).substr(0, kMagic.size()) != kMagic)
    return fail("not a content cache");
  const uint32_t format = Read32(bytes.data() + 8), count = Read32(bytes.data() + 12);
  if (format != kFormat) return fail("a content cache of another format");
  if (Read64(bytes.data() + 16) != ContentHash(std::string_view(bytes).substr(kHeader)))
    return fail("a content cache altered or cut short");
  auto cache = std::make_shared<ContentCache>();
  size_t at = kHeader;
  for (uint32_t i = 0; i < count; ++i) {
    // `at` never passes the end, so the subtraction cannot wrap; 20 is the entry's fixed part, 8 +
    // 8 + 4.
    if (bytes.size() - at < 20) return fail("a content cache cut short");
    Entry e;
    e.length = Read64(bytes.data() + at);
    e.hash = Read64(bytes.data() + at + 8);
    const uint32_t n = Read32(bytes.data() + at + 16);
    at += 20;
    if (bytes.size() - at < n) return fail("a content cache cut short");
    e.at = at;
    e.bytes = n;
    at += n;
    cache->entries_.push_back(e);
  }
  // The body hash does not cover the header's count; a count too low ends up here, one too high in
  // the checks above.
  if (at != bytes.size()) return fail("a content cache with bytes after its last entry");
  // Entries hold offsets, not pointers, so they stay valid when the bytes move.
  cache->bytes_ = std::move(bytes);
  return cache;
}

// Matching length and hash stand for the same text, as the text itself is not stored. The first
// match decides: if it fails to decode, the answer is nothing, as for a miss. Each call decodes
// afresh, so the caller owns its document.
std::optional<SceneJson> ContentCache::Find(std::string_view text) const {
  if (entries_.empty()) return std::nullopt;
  const uint64_t hash = ContentHash(text);
  for (const Entry& e : entries_) {
    if (e.length != text.size() || e.hash != hash) continue;
    const char* p = bytes_.data() + e.at;
    return Decoder(p, p + e.bytes).Document();
  }
  return std::nullopt;
}

}  // namespace recess
