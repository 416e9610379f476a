/*
 * Opens the curl shared library at run time and fills a table of function pointers from it.
 * LoadCurl keeps the outcome of the one attempt, success or failure, for the rest of the process,
 * and callers reach curl through the table it returns.
 */
#include "platform/net/curl_lib.h"

#include <dlfcn.h>

#include <mutex>

namespace recess::net {
namespace {

// The soname every libcurl since 7.16 has kept.
constexpr const char* kCurlLibrary = "libcurl.so.4";

struct Loaded {
  CurlApi api{};
  bool ok = false;
  std::string error;
};

// `Fn` is deduced from the pointer passed in, so the symbol is cast to the type declared there.
// `error` keeps the first missing name only.
template <class Fn>
bool Bind(void* lib, const char* name, Fn& fn, std::string& error) {
  fn = reinterpret_cast<Fn>(dlsym(lib, name));
  if (!fn && error.empty()) error = std::string(kCurlLibrary) + " has no " + name;
  return fn != nullptr;
}

Loaded LoadOnce() {
  Loaded l;
  // Kept loaded until the process ends: transfers may still run while the world ends.
  void* lib = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    // dlerror may return null, which a std::string must not be built from.
    l.error = e ? e : std::string("cannot load ") + kCurlLibrary;
    return l;
  }
  CurlApi& a = l.api;
  CURLcode (*globalInit)(long) = nullptr;
  bool all = Bind(lib, "curl_global_init", globalInit, l.error);
  // Bind stands left of `&&` so it still runs after an earlier failure.
  all = Bind(lib, "curl_easy_init", a.easy_init, l.error) && all;
  all = Bind(lib, "curl_easy_cleanup", a.easy_cleanup, l.error) && all;
  all = Bind(lib, "curl_easy_setopt", a.easy_setopt, l.error) && all;
  all = Bind(lib, "curl_easy_getinfo", a.easy_getinfo, l.error) && all;
  all = Bind(lib, "curl_easy_strerror", a.easy_strerror, l.error) && all;
  all = Bind(lib, "curl_multi_init", a.multi_init, l.error) && all;
  all = Bind(lib, "curl_multi_cleanup", a.multi_cleanup, l.error) && all;
  all = Bind(lib, "curl_multi_add_handle", a.multi_add_handle, l.error) && all;
  all = Bind(lib, "curl_multi_remove_handle", a.multi_remove_handle, l.error) && all;
  all = Bind(lib, "curl_multi_perform", a.multi_perform, l.error) && all;
  all = Bind(lib, "curl_multi_poll", a.multi_poll, l.error) && all;
  all = Bind(lib, "curl_multi_info_read", a.multi_info_read, l.error) && all;
  all = Bind(lib, "curl_multi_wakeup", a.multi_wakeup, l.error) && all;
  if (!all) return l;
  if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.error = std::string(kCurlLibrary) + " could not initialise";
    return l;
  }
  l.ok = true;
  return l;
}

}  // namespace

const CurlApi* LoadCurl(std::string* why) {
  static std::once_flag once;
  static Loaded loaded;
  // Concurrent callers block here until the first finishes; afterwards `loaded` is only read, so
  // it needs no lock. A failed load is not retried.
  std::call_once(once, [] { loaded = LoadOnce(); });
  if (!loaded.ok) {
    if (why) *why = loaded.error;
    return nullptr;
  }
  return &loaded.api;
}

}  // namespace recess::net
